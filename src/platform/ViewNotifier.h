#pragma once
// Hooks through which the core tells open views to refresh. The default
// implementation does nothing, which is also the state with no view open.
namespace kv {

class ViewNotifier {
public:
    virtual ~ViewNotifier() = default;
    // True while the optional features view is open; ReconcileChannelRefs then
    // leaves the reconciliation to that view (ReshowByCh).
    virtual bool IsOptFeaturesOpen() const { return false; }
    virtual void ReshowOptFeaturesByCh() {}
    virtual void ChannelRowChanged(int /*chNum*/) {}
    virtual void AllChannelsChanged() {}
    virtual void DetailEditorRefresh() {}
    virtual void DocumentTitleChanged() {}
};

}  // namespace kv
