#pragma once

#include "audio/AudioPageModel.h"
#include "controls/OptionsPage.h"

#include <array>

class QComboBox;

namespace orvanta {

// The "Audio" page of the settings sheet: microphone, speaker and ringer
// device, each list starting with "System default", with the sheet pages'
// "Ok", "Apply" and "Cancel".
class CAudioPage : public OptionsPage {
    Q_OBJECT

public:
    explicit CAudioPage(AudioPageModel& model, QWidget* parent = nullptr);

    QComboBox* deviceList(AudioRole role) const { return lists_[static_cast<std::size_t>(role)]; }

protected:
    void onShownOrHidden() override;

private:
    void refresh();

    AudioPageModel& model_;
    std::array<QComboBox*, 3> lists_{};
};

}
