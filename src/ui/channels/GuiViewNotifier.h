/*
 * Forwards the core's view notifications to whichever channel views the shared hub holds at the
 * moment, skipping any that are null, and to the optional callbacks the window fills in once the
 * matching views exist. A changed channel redraws its table row, and the detail editor only when
 * that channel is the one it shows.
 */
#pragma once
// The core's view hooks delivered to the open windows of the main window.
#include <functional>

#include "platform/ViewNotifier.h"
#include "ui/channels/ChannelViews.h"

namespace kv::ui {

class GuiViewNotifier : public kv::ViewNotifier {
public:
    explicit GuiViewNotifier(ChannelHub& hub) : hub_(hub) {}

    // The optional features view, once it exists, answers these.
    std::function<bool()> optFeaturesOpen;
    std::function<void()> reshowOptFeaturesByCh;
    std::function<void()> titleChanged;

    // With no callback set, the features view counts as closed.
    bool IsOptFeaturesOpen() const override { return optFeaturesOpen && optFeaturesOpen(); }
    void ReshowOptFeaturesByCh() override
    {
        if (reshowOptFeaturesByCh) reshowOptFeaturesByCh();
    }
    void ChannelRowChanged(int chNum) override
    {
        if (hub_.table) hub_.table->reShowGrid(chNum);
        if (hub_.detail && hub_.detail->ShownChannel() == chNum) hub_.detail->SetGridEditData(0);
    }
    void AllChannelsChanged() override
    {
        if (hub_.table) hub_.table->reShowAllGrid();
        if (hub_.detail) hub_.detail->SetGridEditData(-1);
    }
    void DetailEditorRefresh() override
    {
        if (hub_.detail) hub_.detail->SetGridEditData(-1);
    }
    void DocumentTitleChanged() override
    {
        if (titleChanged) titleChanged();
    }

private:
    ChannelHub& hub_;
};

}  // namespace kv::ui
