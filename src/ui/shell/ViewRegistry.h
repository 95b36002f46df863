#pragma once
// The views of the one document, at most one of each kind, as child windows
// of the main window's MDI area. Each kind is registered once with its
// factory; menu items and tree nodes of kinds not registered stay disabled.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <functional>
#include <map>

namespace kv::ui {

inline const QString kChannelTableView = QStringLiteral("frmCommChInfo");
inline const QString kOptFeaturesView = QStringLiteral("FrmOptFeatures");
inline const QString kFmPresetsView = QStringLiteral("FrmRadio");
inline const QString kDtmfView = QStringLiteral("FrmDTMF");
inline const QString kEmbMsgView = QStringLiteral("FrmEmbMsg");
inline const QString kRadioInfoView = QStringLiteral("FrmRadioInfo");

// A view's Close button: inside the main window it closes the view's child
// window; a view standing alone closes itself.
void CloseView(QWidget* view);

class ViewRegistry {
public:
    using Factory = std::function<QWidget*()>;

    explicit ViewRegistry(QMdiArea& area) : area_(area) {}

    void Register(const QString& name, Factory factory) { factories_[name] = std::move(factory); }
    bool IsRegistered(const QString& name) const { return factories_.count(name) > 0; }

    QMdiSubWindow* Find(const QString& name) const;
    // Brings an open view to the front, or creates it and cascades the views.
    QMdiSubWindow* ShowSingleView(const QString& name);
    void CloseViewsNamed(const QString& name);
    // Every view except those named keepName (empty: all).
    void CloseAllExcept(const QString& keepName = {});
    bool IsActive(const QString& name) const;

private:
    QMdiArea& area_;
    std::map<QString, Factory> factories_;
};

}  // namespace kv::ui
