#pragma once
// Helpers the main window's source files share.
#include <QIcon>
#include <QRect>
#include <QStyle>
#include <algorithm>

namespace kv::ui {

inline QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback, const QStyle* style)
{
    return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
}

// The window's rectangle moved and shrunk as little as needed to lie within room.
inline QRect FittedInto(QRect r, const QRect& room)
{
    r.setWidth(std::min(r.width(), room.width()));
    r.setHeight(std::min(r.height(), room.height()));
    r.moveLeft(std::clamp(r.left(), room.left(), room.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), room.top(), room.bottom() + 1 - r.height()));
    return r;
}

}  // namespace kv::ui
