/*
 * Bridges the core and Qt: UTF-8 text to QString and back, language texts on buttons found by
 * object name, stored record text as shown, the tone list, and twips against pixels.
 */
#include "ui/shell/UiText.h"

#include <QAbstractButton>
#include <QWidget>
#include <algorithm>

#include "document/Codecs.h"

namespace kv::ui {

// The length is passed, so embedded NULs are converted too instead of ending the text.
QString ToQ(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
std::string FromQ(const QString& text) { return text.toStdString(); }
QString LangQ(const kv::Language& language, int id) { return ToQ(kv::LangText(language, id)); }

namespace {

void SetButton(QWidget* view, const char* name, const QString& text)
{
    if (auto* b = view->findChild<QAbstractButton*>(QString::fromLatin1(name))) b->setText(text);
}

}  // namespace

void SetOkCancelCaptions(QWidget* view, const kv::Language& language)
{
    SetButton(view, "CommandOK", LangQ(language, 9017));
    SetButton(view, "CommandCancel", LangQ(language, 9018));
}

void SetCloseHelpCaptions(QWidget* view, const kv::Language& language)
{
    SetCloseCaption(view, language);
    SetHelpCaption(view, language);
}

void SetCloseCaption(QWidget* view, const kv::Language& language) { SetButton(view, "CommandClose", LangQ(language, 9023)); }
void SetHelpCaption(QWidget* view, const kv::Language& language) { SetButton(view, "CommandHelp", LangQ(language, 9025)); }

std::string ShownText(std::string_view stored)
{
    // Blanks before the NUL are padding too, so the cut comes first.
    return kv::StripText(stored.substr(0, stored.find('\0')));
}

QStringList ToneTexts(const QString& noneEntry)
{
    QStringList list;
    list.reserve(kv::kToneCount);
    list.append(noneEntry);
    const auto& tones = kv::ToneList();
    // Index 0 is taken by noneEntry, so the radio's list is read from 1 and the result holds
    // kToneCount entries.
    for (int i = 1; i < kv::kToneCount; ++i) list.append(ToQ(tones[static_cast<std::size_t>(i)]));
    return list;
}

int TwipsToPixels(const QWidget* widget, int twips)
{
    // No widget means 96 dpi; there 720 twips give 720*96/1440 = 48 pixels, and truncation makes
    // 100 twips 6.
    const int dpi = widget ? widget->logicalDpiX() : 96;
    return twips * dpi / 1440;
}

int PixelsToTwips(const QWidget* widget, int pixels)
{
    // At least 1 dpi avoids a division by zero; 6 pixels at 96 dpi give 90 twips, not 100.
    const int dpi = widget ? std::max(1, widget->logicalDpiX()) : 96;
    return pixels * 1440 / dpi;
}

}  // namespace kv::ui
