#pragma once
// The splash window shown at start-up. After two seconds, or at once when the
// picture is clicked, it opens the main window and closes itself.
#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace kv {
struct AppContext;
}

namespace kv::ui {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMs = 2000;

    // openMain creates and shows the main window. The splash deletes itself
    // when closed.
    frmSplash(kv::AppContext& ctx, std::function<void()> openMain);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadPicture();
    void OpenMain();

    kv::AppContext& ctx_;
    std::function<void()> openMain_;
    bool mainOpened_ = false;
    QLabel* picLogo = nullptr;
    QTimer* Timer1 = nullptr;
};

}  // namespace kv::ui
