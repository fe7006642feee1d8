// SPDX-License-Identifier: MIT
#pragma once

#include "control/sweep_outline.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QTimer>

#include <chrono>

class QLabel;
class SweepStrip;

namespace dds::generator {
class Generator;
}

// The running sweep at a glance, whoever started it and whatever its kind: what it is, the
// current point's frequency and power, point k of n and the run, the time since its start,
// and a strip from the first to the last frequency with the current one marked. Hidden until
// the first sweep; a sweep that ends stays shown, greyed and "Stopped", at its last point,
// as the generator stays there.
//
// It follows the generator's sweep signals and reads the engine's latest position when it
// redraws, at most RefreshRate times a second however fast the points come: a point costs
// the sweep nothing but a flag set here.
class SweepDisplay : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int RefreshRate = 30; // per second, at most
    static constexpr std::chrono::milliseconds MinRefreshGap{(1000 + RefreshRate - 1) /
                                                             RefreshRate};

    explicit SweepDisplay(dds::generator::Generator &generator, QWidget *parent = nullptr);

    // A sweep the engine does not run (a frequency response, which sends its points one by
    // one as it measures): shown as the engine's are, from the outline and positions given,
    // until followEnded() or the engine's next sweep.
    void follow(const dds::control::SweepOutline &outline);
    void followPoint(const dds::control::SweepPosition &position);
    void followEnded();

    bool isRunning() const { return running_; }
    // How many times it has redrawn its texts and strip since it was made.
    int refreshCount() const { return refreshes_; }
    QString kindText() const;
    QString frequencyText() const;
    QString powerText() const;
    QString placeText() const;
    QString elapsedText() const;
    const SweepStrip &strip() const { return *strip_; }

private:
    void onStarted();
    void start(const dds::control::SweepOutline &outline);
    void onStopped();
    void requestRefresh();
    void onRefreshDue();
    void refresh();
    void showSpan();
    void scheduleClock();

    dds::generator::Generator &generator_;
    dds::control::SweepOutline outline_;
    bool running_ = false;
    // Showing a sweep given by follow(), at followed_.
    bool following_ = false;
    dds::control::SweepPosition followed_;
    bool pending_ = false;
    int refreshes_ = 0;
    QElapsedTimer since_;
    std::chrono::milliseconds stoppedAfter_{0};
    QTimer refreshGap_;
    QTimer clock_;

    QLabel *kind_;
    QLabel *frequency_;
    QLabel *power_;
    QLabel *place_;
    QLabel *elapsed_;
    SweepStrip *strip_;
    QLabel *from_;
    QLabel *to_;
};
