// SPDX-License-Identifier: MIT
#include "app/tform1.h"

#include "app/exception_display.h"
#include "app/window_look.h"
#include "control/manual_page.h"
#include "entry/number_text.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include <clocale>

using namespace dds;

namespace {

constexpr int StatusPollMilliseconds = 500;
constexpr QPoint WindowPosition{273, 161};
constexpr QSize WindowClientSize{384, 478};

// Connects a control's event to a handler; an exception from the handler is shown in the
// error box and goes no further.
template <typename Sender, typename Signal>
void bindEvent(TForm1 *form, Sender *sender, Signal signal, void (TForm1::*handler)()) {
    QObject::connect(sender, signal, form,
                     [form, handler] { runGuarded([&] { (form->*handler)(); }); });
}

} // namespace

TForm1::TForm1(std::unique_ptr<device::HidBackend> backend, QWidget *parent)
    : QWidget(parent), senders_([this]() -> protocol::ReportOutlet * { return HidDevice; }) {
    installFontSubstitutes();
    setupUi(this);
    applyWindowFont(this);
    autoSizeLabels(this);
    useCompactTabs(PageControl1);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(WindowClientSize);
    move(WindowPosition);
    // The unit list's items never change; a typed text selects the item it names exactly.
    ComboBox_man_unit->setInsertPolicy(QComboBox::NoInsert);
    if (QCompleter *completer = ComboBox_man_unit->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);

    HIDCtl = new device::HidController(std::move(backend), this);
    HIDCtl->setObjectName("HIDCtl");
    Timer_device_read = new QTimer(this);
    Timer_device_read->setObjectName("Timer_device_read");
    Timer_device_read->setInterval(StatusPollMilliseconds);
    Timer_sweep = new QTimer(this);
    Timer_sweep->setObjectName("Timer_sweep");
    Timer_sweep->setTimerType(Qt::PreciseTimer);

    bindEvents();
    Timer_device_read->start();
    // Like every failure while the window is built, an exception here reaches main().
    FormCreate();
}

TForm1::~TForm1() {
    runGuarded([this] { FormDestroy(); });
    Timer_device_read->stop();
    Timer_sweep->stop();
    // The controller goes before the controls its events write to.
    delete HIDCtl;
    HIDCtl = nullptr;
}

void TForm1::bindEvents() {
    bindDeviceEvents();
    bindEvent(this, Timer_device_read, &QTimer::timeout, &TForm1::Timer_device_readTimer);
    bindEvent(this, Timer_sweep, &QTimer::timeout, &TForm1::Timer_sweepTimer);
    bindEvent(this, Button_man_set, &QPushButton::clicked, &TForm1::Button_man_setClick);
    bindEvent(this, Button_sweep_start, &QPushButton::clicked, &TForm1::Button_sweep_startClick);
    bindEvent(this, Button_sweep_stop, &QPushButton::clicked, &TForm1::Button_sweep_stopClick);
    bindEvent(this, Button_presets_set, &QPushButton::clicked, &TForm1::Button_presets_setClick);
    bindEvent(this, Button_corr_set, &QPushButton::clicked, &TForm1::Button_corr_setClick);
    bindEvent(this, Button_PLL_set, &QPushButton::clicked, &TForm1::Button_PLL_setClick);
    connect(ComboBox_man_unit, &QComboBox::editTextChanged, this,
            [this](const QString &text) { runGuarded([&] { followUnitText(text); }); });
    // The group's click: an item becomes the selected one, by mouse, keyboard or code.
    for (QRadioButton *item : RadioGroup_control->findChildren<QRadioButton *>()) {
        connect(item, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                runGuarded([this] { RadioGroup_controlClick(); });
        });
    }
}

void TForm1::FormCreate() {
    std::setlocale(LC_ALL, "");
    HidDevice = nullptr;
    ComboBox_man_unit->addItems({"Hz", "kHz", "MHz"});
    ComboBox_man_unit->setCurrentIndex(control::UnitItemMHz);
    HidePages(PagesUnusable);
}

void TForm1::FormDestroy() {
    if (HidDevice)
        HIDCtl->CheckIn(HidDevice);
}

void TForm1::HidePages(std::uint8_t flag) {
    if (flag == PagesUsable)
        PageControl1->setVisible(true);
}

int TForm1::itemIndex(const QGroupBox *radioGroup) {
    const QList<QRadioButton *> items =
        radioGroup->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    for (int index = 0; index < items.size(); ++index) {
        if (items[index]->isChecked())
            return index;
    }
    return -1;
}

void TForm1::restartStatusPoll() {
    Timer_device_read->stop();
    Timer_device_read->start();
}

void TForm1::submitPage(const control::PageResult &result) {
    for (const protocol::OutputReport &report : result.reports)
        senders_.submit(report);
    raisePageError(result.error);
}

void TForm1::raisePageError(const std::optional<std::string> &error) {
    if (error)
        throw entry::ConversionError(*error);
}

void TForm1::setLabel(QLabel *label, const std::string &text) {
    setAutoSizedText(label, QString::fromStdString(text));
}
