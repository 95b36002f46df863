#include "session/StartUp.h"

#include "document/Bands.h"
#include "document/DefaultDocument.h"

namespace kv {

bool IsChineseChinaLocale(const std::string& localeName)
{
    // "zh_CN", "zh_CN.UTF-8", "zh-CN", "zh_CN@..." all name Chinese (China).
    return localeName.rfind("zh_CN", 0) == 0 || localeName.rfind("zh-CN", 0) == 0 ||
           localeName.rfind("zh_Hans_CN", 0) == 0;
}

std::string HelpFileFor(const std::string& appFolder, int languageNumber)
{
    return JoinPath(appFolder, languageNumber == kChinese ? "help/KV_720_C.html" : "help/KV_720_E.html");
}

void AppContext::BuildDefaultDocument(bool keepAll)
{
    DataFileEnv env = FileEnv();
    Link.ResetToIdle();
    kv::BuildDefaultDocument(env, Doc, Paths.AppFolder, Calendar->Today(), keepAll);
}

std::unique_ptr<AppContext> StartUp(const StartUpEnv& env, SettingsWrites writes)
{
    auto ctx = std::make_unique<AppContext>();
    ctx->Prompt = &env.prompt;
    ctx->Views = &env.views;
    ctx->Files = &env.fs;
    ctx->Calendar = &env.clock;
    ctx->Process = env.process;
    ctx->Paths.AppFolder = ParentFolder(env.executablePath);
    ctx->Paths.RootFolder = RootFolder(ctx->Paths.AppFolder);
    ctx->Paths.ProgramName = FileNameOf(env.executablePath);
    ChooseSettingsFolders(env.fs, ctx->Paths, env.configHome, env.folderWritable, writes);
    ctx->Lang.AppFolder = ctx->Paths.AppFolder;

    // 1. Version table.
    ctx->Doc.RadioData.FileTag = kOwnVersion;
    ctx->Versions = LoadVersionTable(env.fs, VersionIniPath(ctx->Paths.RootFolder));

    // 2. Language from the system locale, the start model and band.
    if (IsChineseChinaLocale(env.systemLocale)) SetLanguageNumber(ctx->Lang, kChinese);
    else SetLanguageNumber(ctx->Lang, kEnglish);
    ctx->Doc.Model = ModelState{};
    SetBandLimits(ctx->Doc.Model);
    ctx->Link.Password.clear();
    ctx->Link.PasswordRetry = 0;

    // 3-4. Numbers are formatted with '.' whatever the locale, so the user's
    // separator is never changed; the Windows version flag never applies.
    ctx->SavedDecimalSeparator = '.';
    ctx->OsIsNt60 = false;

    // 5-7. mysetup.ini; a missing or damaged file is written fresh.
    ctx->Writes = writes;
    ctx->Setup.comPort = 1;
    LoadSetupAtStartup(env.fs, ctx->Paths.MySetup(), ctx->Setup, ctx->Lang, writes);

    // 8. The default document.
    ctx->BuildDefaultDocument(false);

    // 10. Help file and title.
    ctx->HelpFile = HelpFileFor(ctx->Paths.AppFolder, ctx->Lang.Number);
    ctx->AppTitle = LangText(ctx->Lang, kAppTitleText);

    // 11-13. Factory test mode, capability and batch flags, habits.
    InitFactoryTestMode(env.fs, ctx->Paths.AppFolder, ctx->Doc.Factory);
    LoadFlagFiles(env.fs, ctx->Paths.WritableAppFolder(), ctx->Capabilities, ctx->BatchItems);
    LoadHabits(env.fs, ctx->Paths.WritableAppFolder(), ctx->Habits);
    return ctx;
}

}  // namespace kv
