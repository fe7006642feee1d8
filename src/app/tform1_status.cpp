// SPDX-License-Identifier: MIT
#include "app/tform1.h"

#include "protocol/report_codec.h"
#include "status/status_texts.h"

using namespace dds;

std::uint8_t LastAckBit = 1;

void TForm1::Timer_device_readTimer() {
    generator_->pollStatus();
}

// A status report of the held generator, read by the generator in arrival order.
void TForm1::OnDeviceData(const protocol::StatusReport &report) {
    if (!generator_->heldDevice()) {
        setLabel(Label_device_conn_check, "Disconnected");
        setLabel(Label_device_power_check, "");
        return;
    }
    const protocol::StatusReading reading = protocol::decodeStatus(report);
    const status::StatusTexts texts = status::describeStatus(reading);
    setLabel(Label_device_power_check, texts.powerSupply);
    HidePages(texts.powerSupplyPresent ? PagesUsable : PagesUnusable);
    setLabel(Label_info_power, texts.power);
    setLabel(Label_info_freq, texts.frequency);
    setLabel(Label_ack, status::acknowledge(LastAckBit, reading.ackBit));
    setLabel(Label_info_control, texts.control);
    setLabel(Label_info_clk_src, texts.clockSource);
    setLabel(Label_info_power_corr, texts.powerCorrection);
    // Without the PLL the charge-pump text is already "---".
    setLabel(Label_info_char_pump, texts.chargePump);
    setLabel(Label_info_PLL, texts.pll);
}
