// main() of the widget tests: a QApplication on the offscreen platform
// (also when ctest lists the tests at build time, without a display).
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Backups of the sessions the tests run go to a folder of their own, not the user's.
    char dataHome[] = "/tmp/kvcps-widget-data-XXXXXX";
    if (mkdtemp(dataHome)) setenv("XDG_DATA_HOME", dataHome, 1);
    QApplication app(argc, argv);
    // So is the per-user settings store (window position, remembered choices).
    char settingsHome[] = "/tmp/kvcps-widget-settings-XXXXXX";
    if (mkdtemp(settingsHome))
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(settingsHome));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dataHome, ec);
    std::filesystem::remove_all(settingsHome, ec);
    return result;
}
