// SPDX-License-Identifier: MIT
#include "app/tform1.h"

#include "app/accessible_names.h"
#include "app/exception_display.h"
#include "app/page_keys.h"
#include "app/response_window.h"
#include "app/scpi_window_server.h"
#include "app/sweep_display.h"
#include "app/window_look.h"
#include "control/manual_page.h"
#include "entry/frequency_units.h"
#include "entry/number_text.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QRadioButton>

#include <clocale>
#include <utility>

using namespace dds;

namespace {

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

TForm1::TForm1(std::unique_ptr<device::HidBackend> backend, generator::GeneratorSettings settings,
               QWidget *parent)
    : QWidget(parent),
      generator_(std::make_unique<generator::Generator>(std::move(backend), std::move(settings))) {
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

    bindEvents();
    // Like every failure while the window is built, an exception here reaches main().
    FormCreate();
    // Named once the unit list is filled, so that the frequency reads in its unit.
    nameControlsFromLabels(this, PageControl1);
    // Enter presses Set on these pages only. The Sweep page has Start instead, and a stray
    // Enter would start a sweep (or send a running one back to its start), which then sets
    // the generator every interval until someone presses Stop.
    new PageKeys(this, PageControl1,
                 {{Settings, Button_man_set},
                  {Special, Button_presets_set},
                  {Corr, Button_corr_set},
                  {PLL, Button_PLL_set}});
}

TForm1::~TForm1() {
    // Its run writes to the generator until it ends.
    delete std::exchange(response_, nullptr);
    // Its clients go before the generator they drive.
    scpi_.reset();
    runGuarded([this] { FormDestroy(); });
    // The generator goes before the controls its events write to.
    disconnect(generator_.get(), nullptr, this, nullptr);
    disconnect(generator_.get(), nullptr, sweepDisplay_, nullptr);
    generator_.reset();
}

void TForm1::bindEvents() {
    bindConnectionEvents();
    bindSweepEvents();
    bindSetupEvents();
    bindTuningEvents();
    bindActions();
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
    // In list order: an item's index is the unit's item number.
    for (const entry::FrequencyUnitInfo &unit : entry::FrequencyUnits)
        ComboBox_man_unit->addItem(
            QString::fromUtf8(unit.name.data(), static_cast<qsizetype>(unit.name.size())));
    ComboBox_man_unit->setCurrentIndex(control::UnitItemMHz);
    HidePages(PagesUnusable);
}

void TForm1::FormDestroy() {
    generator_->release();
}

void TForm1::HidePages(std::uint8_t flag) {
    if (flag == PagesUsable)
        PageControl1->setVisible(true);
}

void TForm1::setItemIndex(QGroupBox *radioGroup, int index) {
    const QList<QRadioButton *> items =
        radioGroup->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    if (index >= 0 && index < items.size())
        items[index]->setChecked(true);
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

void TForm1::submitPage(const control::PageResult &result) {
    // A Set that stops the sweep stops a response run too, through the generator's news.
    generator_->apply(result);
    raisePageError(result.error);
}

void TForm1::raisePageError(const std::optional<std::string> &error) {
    if (error)
        throw entry::ConversionError(*error);
}

void TForm1::setLabel(QLabel *label, const std::string &text) {
    setAutoSizedText(label, QString::fromStdString(text));
}
