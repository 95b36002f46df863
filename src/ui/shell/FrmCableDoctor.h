#pragma once
// Help > Check the Cable: the cable doctor's report in a window, checked again
// on request (after the user plugged the cable in or fixed a permission).
#include <QDialog>
#include <functional>
#include <vector>

#include "platform/CableChecks.h"

class QPlainTextEdit;
class QPushButton;

namespace kv {
struct AppContext;
}

namespace kv::ui {

class FrmCableDoctor : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 803;
    using CheckRunner = std::function<std::vector<kv::CableCheck>()>;

    // runChecks: the checks to run (tests give fakes); empty: the real system.
    FrmCableDoctor(kv::AppContext& ctx, CheckRunner runChecks = {}, QWidget* parent = nullptr);

private:
    void CheckAgain();

    kv::AppContext& ctx_;
    CheckRunner runChecks_;
    QPlainTextEdit* txtReport = nullptr;
    QPushButton* CommandAgain = nullptr;
    QPushButton* CommandClose = nullptr;
};

}  // namespace kv::ui
