// SPDX-License-Identifier: MIT
#include "app/sweep_display.h"

#include "app/sweep_strip.h"
#include "entry/power_units.h"
#include "generator/generator.h"
#include "status/status_texts.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cstdint>
#include <limits>

using namespace dds;

namespace {

// In the Sweep page's empty area, below its groups and as wide as they are.
constexpr QRect DisplayGeometry{16, 256, 337, 121};
// Positions are relative to the group box. The rows run from x = 16 to 321, which leaves a margin
// of 16 on both sides of the 337 pixels.
constexpr QRect KindGeometry{16, 12, 305, 13};
constexpr QRect FrequencyGeometry{16, 30, 200, 20};
constexpr QRect PowerGeometry{216, 30, 105, 20};
constexpr QRect PlaceGeometry{16, 54, 200, 13};
constexpr QRect ElapsedGeometry{216, 54, 105, 13};
constexpr QRect StripGeometry{16, 72, 305, 16};
constexpr QRect FromGeometry{16, 92, 150, 13};
constexpr QRect ToGeometry{171, 92, 150, 13};
// The current point in larger type, to be read from across the bench.
constexpr int ReadingPixelSize = 16;
constexpr qint64 MillisecondsPerSecond = 1000;
constexpr qint64 SecondsPerMinute = 60;
constexpr qint64 SecondsPerHour = 3600;

QString fromStd(const std::string &text) {
    return QString::fromStdString(text);
}

// A negative frequency shows as 0; cast to unsigned as it is, -1 would become an enormous number.
QString frequencyOf(std::int64_t millihertz) {
    return fromStd(
        status::formatFrequency(static_cast<std::uint64_t>(std::max<std::int64_t>(millihertz, 0))));
}

// Limited to what 16 bits hold before narrowing: 70000 shows as 65535, where a bare cast would
// wrap it to 4464.
QString powerOf(std::int32_t microwatts) {
    const auto clamped =
        std::clamp<std::int32_t>(microwatts, 0, std::numeric_limits<std::uint16_t>::max());
    return fromStd(status::formatPower(static_cast<std::uint16_t>(clamped)));
}

double dbmOf(std::int32_t microwatts) {
    return static_cast<double>(entry::MicrowattsToDbm(static_cast<double>(microwatts)));
}

// Drops the part of a second and lets the hours grow without a limit: 3725999 ms is 3725 s, shown
// as 1:02:05.
QString clockText(std::chrono::milliseconds elapsed) {
    const qint64 seconds = elapsed.count() / MillisecondsPerSecond;
    return QString("%1:%2:%3")
        .arg(seconds / SecondsPerHour)
        .arg(seconds / SecondsPerMinute % SecondsPerMinute, 2, 10, QChar('0'))
        .arg(seconds % SecondsPerMinute, 2, 10, QChar('0'));
}

QLabel *label(QWidget *parent, const QRect &geometry, Qt::Alignment alignment = Qt::AlignLeft) {
    auto *made = new QLabel(parent);
    made->setGeometry(geometry);
    made->setAlignment(alignment | Qt::AlignVCenter);
    return made;
}

} // namespace

// Shows one run at a time from either of two sources: the generator's own sweeps, through its
// signals, or a run reported from outside through follow(), followPoint() and followEnded().
// following_ tells which one feeds refresh(). The box stays hidden until a first run starts.
SweepDisplay::SweepDisplay(generator::Generator &generator, QWidget *parent)
    : QGroupBox(parent), generator_(generator) {
    setObjectName("SweepDisplay");
    setGeometry(DisplayGeometry);
    kind_ = label(this, KindGeometry);
    frequency_ = label(this, FrequencyGeometry);
    power_ = label(this, PowerGeometry, Qt::AlignRight);
    QFont reading = font();
    reading.setPixelSize(ReadingPixelSize);
    reading.setBold(true);
    frequency_->setFont(reading);
    power_->setFont(reading);
    place_ = label(this, PlaceGeometry);
    elapsed_ = label(this, ElapsedGeometry, Qt::AlignRight);
    strip_ = new SweepStrip(this);
    strip_->setGeometry(StripGeometry);
    from_ = label(this, FromGeometry);
    to_ = label(this, ToGeometry, Qt::AlignRight);

    refreshGap_.setSingleShot(true);
    // Never early, so two redraws are always a whole gap apart.
    refreshGap_.setTimerType(Qt::PreciseTimer);
    refreshGap_.setInterval(MinRefreshGap);
    connect(&refreshGap_, &QTimer::timeout, this, &SweepDisplay::onRefreshDue);
    // Fires once and is armed again by each redraw while a run lasts. It goes through
    // requestRefresh(), so the clock too keeps to the gap between redraws.
    clock_.setSingleShot(true);
    connect(&clock_, &QTimer::timeout, this, &SweepDisplay::requestRefresh);

    using generator::Generator;
    connect(&generator_, &Generator::sweepStarted, this, &SweepDisplay::onStarted);
    connect(&generator_, &Generator::sweepPlanStarted, this, &SweepDisplay::onStarted);
    // While an outside run is followed, the generator's stop does not end the display;
    // followEnded() does.
    connect(&generator_, &Generator::sweepStopped, this, [this] {
        if (!following_)
            onStopped();
    });
    // The signal only asks for a redraw: refresh() reads the position itself, so points sent
    // within one gap cost a single redraw showing the latest.
    connect(&generator_, &Generator::sweepPointSent, this, [this] {
        if (running_ && !following_)
            requestRefresh();
    });
    hide();
}

// A sweep of the generator takes the display over even from a followed run, whose later points and
// end are then ignored.
void SweepDisplay::onStarted() {
    following_ = false;
    start(generator_.sweepOutline());
}

void SweepDisplay::follow(const control::SweepOutline &outline) {
    following_ = true;
    // Cleared so that the first redraw does not show the last point of the run followed before.
    followed_ = {};
    start(outline);
}

// Points that come after the end, or after a generator's sweep took over, are dropped.
void SweepDisplay::followPoint(const control::SweepPosition &position) {
    if (!following_ || !running_)
        return;
    followed_ = position;
    requestRefresh();
}

// following_ stays set, so redraws after the end keep showing the run's last point and not the
// generator's position.
void SweepDisplay::followEnded() {
    if (following_)
        onStopped();
}

// The outline and running_ must be set before the redraw, which reads both. If a gap is still
// running, the texts wait for its end, but the span and its end labels change at once.
void SweepDisplay::start(const control::SweepOutline &outline) {
    outline_ = outline;
    running_ = true;
    since_.start();
    setEnabled(true);
    showSpan();
    show();
    requestRefresh();
}

// A second stop does nothing, so the elapsed time stays frozen at the first. The box remains
// visible but disabled, with the last values in it.
void SweepDisplay::onStopped() {
    if (!running_)
        return;
    running_ = false;
    stoppedAfter_ = std::chrono::milliseconds(since_.elapsed());
    clock_.stop();
    setEnabled(false);
    requestRefresh();
}

// Leading edge at once, then at most one redraw per gap with the latest values.
void SweepDisplay::requestRefresh() {
    if (refreshGap_.isActive()) {
        // However many requests come during the gap, they leave one flag and so one redraw.
        pending_ = true;
        return;
    }
    refresh();
    refreshGap_.start();
}

void SweepDisplay::onRefreshDue() {
    // A gap without requests ends here and the timer is not restarted, so the next request is
    // drawn at once.
    if (!pending_)
        return;
    pending_ = false;
    refresh();
    refreshGap_.start();
}

void SweepDisplay::refresh() {
    ++refreshes_;
    const control::SweepPosition position = following_ ? followed_ : generator_.sweepPosition();
    const control::SweepPlace place = control::placeOf(outline_, position);
    const QString kind = (running_ ? "Running: " : "Stopped: ") + fromStd(outline_.kind);
    // The label may cut the text short; the tooltip is then set to the whole of it, and the
    // accessible name holds it in either case.
    const QString elided = kind_->fontMetrics().elidedText(kind, Qt::ElideRight, kind_->width());
    kind_->setText(elided);
    kind_->setToolTip(elided == kind ? QString() : kind);
    kind_->setAccessibleName(kind);
    frequency_->setText(frequencyOf(position.millihertz));
    power_->setText(powerOf(position.microwatts));
    QString placeWords =
        QString("Point %1 of %2, run %3").arg(place.point).arg(place.of).arg(place.run);
    // With runs at 0 no total is given: "Point 3 of 10, run 2" rather than "run 2 of 5".
    if (place.runs > 0)
        placeWords += QString(" of %1").arg(place.runs);
    place_->setText(placeWords);
    elapsed_->setText(elapsedText());
    // The position must be in the unit showSpan() gave the strip: dBm for a power sweep,
    // millihertz otherwise.
    if (outline_.spansPower)
        strip_->setPosition(dbmOf(position.microwatts));
    else
        strip_->setPosition(static_cast<double>(position.millihertz));
    scheduleClock();
}

// Sets what stays the same for the whole run. The old position is cleared first, as it belongs to
// the previous span and perhaps to another unit.
void SweepDisplay::showSpan() {
    strip_->clearPosition();
    if (outline_.spansPower) {
        // Linear, because dBm is already a logarithmic scale; the labels beside it are still
        // formatted from microwatts.
        strip_->setSpan(dbmOf(outline_.fromMicrowatts), dbmOf(outline_.toMicrowatts), false);
        from_->setText(powerOf(outline_.fromMicrowatts));
        to_->setText(powerOf(outline_.toMicrowatts));
        return;
    }
    strip_->setSpan(static_cast<double>(outline_.fromMillihertz),
                    static_cast<double>(outline_.toMillihertz),
                    outline_.spacing == control::SweepSpacing::Logarithmic);
    from_->setText(frequencyOf(outline_.fromMillihertz));
    to_->setText(frequencyOf(outline_.toMillihertz));
}

// The next redraw of the time at its next whole second: a slow sweep's clock still runs.
void SweepDisplay::scheduleClock() {
    if (!running_)
        return;
    // At 2350 ms the wait is 650 ms; at exactly 3000 ms it is 1000, so the interval is never 0.
    const qint64 intoSecond = since_.elapsed() % MillisecondsPerSecond;
    clock_.start(static_cast<int>(MillisecondsPerSecond - intoSecond));
}

// Read from the accessible name, since the label's own text may be elided.
QString SweepDisplay::kindText() const {
    return kind_->accessibleName();
}

QString SweepDisplay::frequencyText() const {
    return frequency_->text();
}

QString SweepDisplay::powerText() const {
    return power_->text();
}

QString SweepDisplay::placeText() const {
    return place_->text();
}

// Empty before the first run, when the timer has not been started. After a stop the stored time is
// used, as since_ itself keeps counting.
QString SweepDisplay::elapsedText() const {
    if (!since_.isValid())
        return {};
    return "Elapsed " +
           clockText(running_ ? std::chrono::milliseconds(since_.elapsed()) : stoppedAfter_);
}
