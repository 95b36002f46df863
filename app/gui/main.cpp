// kvcps: the graphical programming application.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <memory>

#include "platform/qt/QtProcessControl.h"
#include "platform/qt/QtSerialPort.h"
#include "session/StartUp.h"
#include "ui/shell/QtTranslations.h"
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
    // StartUp receives the prompt, view notifier, file system, clock, process control, executable
    // path and locale name through this bundle, and returns the context that the rest of main
    // reads.
    kv::StartUpEnv env{prompt, views, kv::RealFileSystem(), kv::SystemClock(), &process, kv::ExecutablePath(),
                       kv::SystemLocaleName()};
    std::unique_ptr<kv::AppContext> ctx = kv::StartUp(env);
    QApplication::setApplicationName(kv::ui::ToQ(ctx->AppTitle));
    kv::ui::LoadQtTranslations(app, ctx->Lang.Number);   // before the first box that may show
    const QString icon = kv::ui::ToQ(kv::JoinPath(ctx->Paths.AppFolder, "kvcps.png"));
    // The icon file is optional: when it is absent, the windows keep the platform's default icon.
    if (QFile::exists(icon)) QApplication::setWindowIcon(QIcon(icon));

    // Without its language file every caption is empty; say so instead of
    // showing a window with blank menus and nothing else.
    if (!kv::RealFileSystem().Exists(kv::LanguageFilePath(ctx->Lang))) {
        const QString path = kv::ui::ToQ(kv::LanguageFilePath(ctx->Lang));
        // The box uses a fixed title and carries both languages, because the file that would
        // supply translated text is the one that is absent; after the box is closed, the program
        // still goes on to open.
        QMessageBox::warning(nullptr, QStringLiteral("KV-720"),
                             QStringLiteral("The language file %1 is missing, so menus and captions stay empty.\n"
                                            "Reinstall the program to restore it.\n\n"
                                            "语言文件 %1 缺失，菜单和标题将显示为空。\n请重新安装本软件。")
                                 .arg(path));
    }

    // The port and wait timer are declared before `main`, so the main window that uses them is
    // destroyed first, while both still exist.
    kv::QtSerialPort port(ctx->Paths.MySetup());
    kv::QtOneShotTimer waitTimer;
    waitTimer.setObjectName(QStringLiteral("WaitTimer"));
    std::unique_ptr<kv::ui::frmMain> main;

    // The splash window deletes itself when it closes.
    auto* splash = new kv::ui::frmSplash(*ctx, [&] {
        // This runs only when the splash calls it. Capturing main's locals by reference holds
        // because QApplication::exec keeps main's frame alive for the whole event loop.
        main = std::make_unique<kv::ui::frmMain>(*ctx, port, waitTimer);
        // Later prompts get the main window as their parent instead of being shown without an
        // owner.
        prompt.SetParent(main.get());
        main->show();
        main->Start();
    });
    splash->show();
    return QApplication::exec();
}
