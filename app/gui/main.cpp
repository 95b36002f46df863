// kvcps: the graphical programming application.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <memory>

#include "platform/qt/QtProcessControl.h"
#include "platform/qt/QtSerialPort.h"
#include "settings/StartUp.h"
#include "ui/shell/QtUserPrompt.h"
#include "ui/shell/UiText.h"
#include "ui/shell/frmMain.h"
#include "ui/shell/frmSplash.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("kvcps"));

    kv::ui::QtUserPrompt prompt;
    kv::ViewNotifier views;
    kv::QtProcessControl process;
    kv::StartUpEnv env{prompt, views, kv::RealFileSystem(), kv::SystemClock(), &process, kv::ExecutablePath(),
                       kv::SystemLocaleName()};
    std::unique_ptr<kv::AppContext> ctx = kv::StartUp(env);
    QApplication::setApplicationName(kv::ui::ToQ(ctx->AppTitle));
    const QString icon = kv::ui::ToQ(kv::JoinPath(ctx->Paths.AppFolder, "kvcps.png"));
    if (QFile::exists(icon)) QApplication::setWindowIcon(QIcon(icon));

    kv::QtSerialPort port(kv::MySetupPath(ctx->Paths.RootFolder));
    kv::QtOneShotTimer waitTimer;
    waitTimer.setObjectName(QStringLiteral("WaitTimer"));
    std::unique_ptr<kv::ui::frmMain> main;

    // The splash window deletes itself when it closes.
    auto* splash = new kv::ui::frmSplash(*ctx, [&] {
        main = std::make_unique<kv::ui::frmMain>(*ctx, port, waitTimer);
        prompt.SetParent(main.get());
        main->show();
        main->Start();
    });
    splash->show();
    return QApplication::exec();
}
