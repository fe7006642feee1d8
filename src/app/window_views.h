// SPDX-License-Identifier: MIT
#pragma once

#include "generator/generator.h"

#include <chrono>

// The window's names for the parts of its generator (the HID controller HIDCtl, the timers
// Timer_device_read and Timer_sweep): each is a view that asks the generator's public
// operations and holds nothing of its own, so the window and its generator never disagree.

// HIDCtl: the controller's events, raised as the controller raises them.
class HidControllerView {
public:
    explicit HidControllerView(dds::generator::Generator &generator) : generator_(&generator) {}
    void OnDeviceChange() const { generator_->HIDCtlDeviceChange(); }
    void OnDeviceData() const { generator_->HIDCtlDeviceData(); }

private:
    dds::generator::Generator *generator_;
};

// Timer_device_read: the generator's status poll.
class StatusTimerView {
public:
    explicit StatusTimerView(dds::generator::Generator &generator) : generator_(&generator) {}
    int interval() const {
        return static_cast<int>(dds::generator::Generator::StatusInterval.count());
    }
    bool isActive() const { return generator_->statusPollRunning(); }
    // ms until the next tick.
    int remainingTime() const {
        return static_cast<int>(generator_->statusPollRemaining().count());
    }
    // A fresh period.
    void start() const { generator_->restartStatusPoll(); }
    void stop() const { generator_->stopStatusPoll(); }

private:
    dds::generator::Generator *generator_;
};

// Timer_sweep: the generator's sweep, which ticks on its own thread.
class SweepTimerView {
public:
    explicit SweepTimerView(const dds::generator::Generator &generator) : generator_(&generator) {}
    bool isActive() const { return generator_->sweepRunning(); }
    int interval() const { return generator_->sweepInterval(); } // ms

private:
    const dds::generator::Generator *generator_;
};
