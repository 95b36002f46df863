/*
 * Shows a frameless start window with a picture chosen by language, or a boxed title when no
 * picture loads, then hands over to the main window. A single-shot timer of kShowMs and a mouse
 * release on the picture both lead to OpenMain. OpenMain runs the openMain callback at most once
 * and closes the window, and WA_DeleteOnClose makes that close delete it. LoadPicture fixes the
 * size before the timer starts, and showEvent centres the window on its screen.
 */
#include "ui/shell/frmSplash.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/FileSystem.h"
#include "session/AppContext.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

frmSplash::frmSplash(kv::AppContext& ctx, std::function<void()> openMain)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), ctx_(ctx), openMain_(std::move(openMain))
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(LangQ(ctx_.Lang, kv::kAppTitleText));

    picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setAlignment(Qt::AlignCenter);
    // The filter catches clicks on the label, which fills the whole window because the layout has
    // no margins.
    picLogo->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picLogo);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(kShowMs);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::OpenMain);

    LoadPicture();
    Timer1->start();
}

void frmSplash::LoadPicture()
{
    QString file;
    if (ctx_.Lang.Number == kv::kEnglish) file = QStringLiteral("StartE.jpg");
    if (ctx_.Lang.Number == kv::kChinese) file = QStringLiteral("StartC.jpg");
    QPixmap picture;
    if (!file.isEmpty()) picture.load(ToQ(kv::JoinPath(ctx_.Paths.AppFolder, FromQ(file))));
    if (!picture.isNull()) {
        picLogo->setPixmap(picture);
        // The device-independent size keeps a picture with a pixel ratio above 1 from being shown
        // enlarged.
        setFixedSize(picture.deviceIndependentSize().toSize());
        return;
    }
    // No picture for another language number; a missing or unreadable one
    // leaves the title on a plain background so the start is still announced.
    if (!file.isEmpty()) {
        QFont font = picLogo->font();
        font.setPointSizeF(font.pointSizeF() * 2);
        font.setBold(true);
        picLogo->setFont(font);
        picLogo->setText(LangQ(ctx_.Lang, kv::kAppTitleText));
        picLogo->setWordWrap(true);
        picLogo->setMargin(TwipsToPixels(this, 240));
    }
    picLogo->setAutoFillBackground(true);
    picLogo->setFrameShape(QFrame::Box);
    // At 1440 twips per inch, 6000 by 3600 twips is about 4.2 by 2.5 inches.
    setFixedSize(TwipsToPixels(this, 6000), TwipsToPixels(this, 3600));
}

void frmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picLogo && event->type() == QEvent::MouseButtonRelease) {
        OpenMain();
        // Returning true consumes the release.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmSplash::OpenMain()
{
    Timer1->stop();
    // A click and the timer can both arrive; the main window is created once.
    if (mainOpened_) return;
    mainOpened_ = true;
    if (openMain_) openMain_();
    close();
}

}  // namespace kv::ui
