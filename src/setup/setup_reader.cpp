// SPDX-License-Identifier: MIT
#include "setup/setup_reader.h"

#include "control/sweep_plan.h"
#include "setup/format_words.h"
#include "setup/number_fields.h"
#include "setup/plan_texts.h"
#include "setup/setup_writer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace dds::setup {

namespace {

// The one error of a read: thrown where it is found, caught by readSetup, so nothing
// half-read escapes.
struct ReadError {
    std::string message;
};

// The prefix is also relied on elsewhere: saveSetup cuts a message after its first space to put
// its own "setup: not saved: " in front.
[[noreturn]] void refuse(const std::string &what) {
    throw ReadError{"setup: " + what};
}

// The length is passed along because a string_view need not end in a zero byte.
QString qKey(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

std::string typeName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "true or false";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "text";
    case QJsonValue::Array:
        return "a list";
    case QJsonValue::Object:
        return "an object";
    // An absent key reads as Undefined in Qt and comes out as "nothing"; for the keys that
    // `required` fetches, that case is refused before it gets here.
    case QJsonValue::Undefined:
        break;
    }
    return "nothing";
}

// Where a value is, as messages name it: "manual power", "preset 2 frequency".
std::string placeOf(const std::string &place, std::string_view key) {
    // At the top level the place is empty, and the key then stands alone without a leading space.
    return place.empty() ? std::string(key) : place + " " + std::string(key);
}

std::string missing(const std::string &where) {
    return where + " is missing";
}

// A key the version does not know is refused, not skipped: a newer file read by an older
// program would otherwise lose settings without a word.
void requireKnownKeys(const QJsonObject &object, const std::vector<std::string_view> &known,
                      const std::string &place) {
    for (const QString &key : object.keys()) {
        const std::string name = key.toStdString();
        if (std::find(known.begin(), known.end(), name) == known.end())
            refuse("unknown key " + quoted(name) + (place.empty() ? "" : " in '" + place + "'") +
                   " (a newer file?)");
    }
}

// Only an absent key counts as missing. A key that holds null gets past here and is refused by the
// type check that follows, as "must be text in quotes, not null" in textOf.
QJsonValue required(const QJsonObject &object, std::string_view key, const std::string &place) {
    const QJsonValue value = object.value(qKey(key));
    if (value.isUndefined())
        refuse(missing(placeOf(place, key)));
    return value;
}

std::string textOf(const QJsonValue &value, const std::string &where) {
    // A bare number has its own message with an example of the right form. Text keeps the digits
    // as typed, so "10.50" stays "10.50", while a JSON number would arrive as a double and lose
    // the last zero.
    if (value.isDouble())
        refuse(where + " must be text in quotes, not a number (write numbers as typed, "
                       "e.g. \"10\")");
    if (!value.isString())
        refuse(where + " must be text in quotes, not " + typeName(value));
    return value.toString().toStdString();
}

std::string text(const QJsonObject &object, std::string_view key, const std::string &place) {
    return textOf(required(object, key, place), placeOf(place, key));
}

QJsonObject objectOf(const QJsonValue &value, const std::string &where) {
    if (!value.isObject())
        refuse(where + " must be an object, not " + typeName(value));
    return value.toObject();
}

QJsonArray listOf(const QJsonValue &value, const std::string &where) {
    if (!value.isArray())
        refuse(where + " must be a list, not " + typeName(value));
    return value.toArray();
}

// Turns a word into its number in `list`. Callers keep that number as a page's selected item or
// cast it to an enum, so the order of a word list has to match the items or the enum it stands
// for.
template <typename List>
int item(const QJsonObject &object, std::string_view key, const std::string &place,
         const List &list) {
    const std::string where = placeOf(place, key);
    const std::string word = text(object, key, place);
    const std::optional<int> found = itemOf(list, word);
    if (!found)
        refuse(where + " " + quoted(word) + " is not one of " + wordsText(list));
    return *found;
}

// Keys, types and item words are settled here. The number texts are taken over as the file has
// them, still with '.', until requireNumbers has checked them and readSetup swaps their
// separators.
control::ManualInputs readManual(const QJsonObject &page) {
    const std::string place(keys::Manual);
    requireKnownKeys(page, {keys::Frequency, keys::Unit, keys::Power, keys::Clock, keys::Control},
                     place);
    control::ManualInputs manual;
    manual.frequency = text(page, keys::Frequency, place);
    manual.unitItem = item(page, keys::Unit, place, unitWords());
    manual.power = text(page, keys::Power, place);
    manual.clockSourceItem = item(page, keys::Clock, place, words::Clock);
    manual.controlItem = item(page, keys::Control, place, words::Control);
    return manual;
}

ListPointTexts readListPoint(const QJsonValue &value, const std::string &place) {
    const QJsonObject point = objectOf(value, place);
    requireKnownKeys(point, {keys::Frequency, keys::Power, keys::Dwell}, place);
    ListPointTexts read;
    read.frequency = text(point, keys::Frequency, place);
    read.power = text(point, keys::Power, place);
    // An absent dwell leaves the optional empty, which means the page's time. One that is present
    // must be text, so null is refused and not taken as left out.
    if (point.contains(qKey(keys::Dwell)))
        read.dwell = text(point, keys::Dwell, place);
    return read;
}

using PlanWhat = decltype(PlanTexts::what);
// Ties the kind constants, which readPlan switches on, to the variant's order: changing the order
// of one without the other stops the build here.
static_assert(std::is_same_v<std::variant_alternative_t<StepKind, PlanWhat>, StepTexts> &&
                  std::is_same_v<std::variant_alternative_t<PointsKind, PlanWhat>, PointsTexts> &&
                  std::is_same_v<std::variant_alternative_t<LevelKind, PlanWhat>, LevelTexts> &&
                  std::is_same_v<std::variant_alternative_t<ListKind, PlanWhat>, ListTexts>,
              "the kind words are in the order of the plan's alternatives");

// The keys of one kind of plan; those of the others are refused beside it.
std::vector<std::string_view> kindKeys(int kind) {
    switch (kind) {
    case PointsKind:
        return {keys::Points, keys::Spacing};
    case LevelKind:
        return {keys::Frequency, keys::LevelStart, keys::LevelStop, keys::LevelStep};
    case ListKind:
        return {keys::List};
    // A step plan ends up here and has no keys of its own, since its fields are the page's.
    default:
        break;
    }
    return {};
}

ListTexts readList(const QJsonObject &object, const std::string &place) {
    // The plan's key is left out of this place, so a point is named in the same pattern as
    // forEachPlanNumber uses, as in "sweep list point 3 dwell".
    const std::string listPlace = std::string(keys::Sweep) + " " + std::string(keys::List);
    const QJsonArray points = listOf(required(object, keys::List, place), listPlace);
    // Tested before the first point is read, so a list that is too long costs no work per point.
    // There is no lower limit here: an empty list passes and goes on to planSweep in plannable.
    if (points.size() > static_cast<qsizetype>(control::MaxSweepPoints))
        refuse(listPlace + " has more than " + std::to_string(control::MaxSweepPoints) + " points");
    ListTexts list;
    for (qsizetype i = 0; i < points.size(); ++i)
        list.points.push_back(
            readListPoint(points.at(i), listPlace + " point " + std::to_string(i + 1)));
    return list;
}

PlanTexts readPlan(const QJsonObject &object) {
    const std::string place = std::string(keys::Sweep) + " " + std::string(keys::Plan);
    std::vector<std::string_view> known{keys::Kind, keys::Shape, keys::Direction, keys::Runs};
    std::vector<std::string_view> ofKinds;
    // The step kind is not in this list because it has no keys. A kind that gains keys must be
    // added, or they would be refused as unknown.
    for (const int kind : {PointsKind, LevelKind, ListKind}) {
        for (const std::string_view key : kindKeys(kind))
            ofKinds.push_back(key);
    }
    known.insert(known.end(), ofKinds.begin(), ofKinds.end());
    // First of two key checks. This one takes the keys of all kinds together, so a key that
    // belongs to another kind is not called unknown; the loop below names that mistake once the
    // kind has been read.
    requireKnownKeys(object, known, place);

    const int kind = item(object, keys::Kind, place, words::Kind);
    const std::vector<std::string_view> own = kindKeys(kind);
    // A points plan that also holds keys::LevelStart is refused here: the key is in `ofKinds` but
    // not in `own`. Without this the value would be dropped without a word.
    for (const std::string_view key : ofKinds) {
        if (object.contains(qKey(key)) && std::find(own.begin(), own.end(), key) == own.end())
            refuse("key '" + std::string(key) + "' in '" + place + "' does not go with kind '" +
                   std::string(words::Kind[kind]) + "'");
    }

    PlanTexts plan;
    switch (kind) {
    case PointsKind: {
        PointsTexts points;
        points.points = text(object, keys::Points, place);
        points.spacing =
            static_cast<control::SweepSpacing>(item(object, keys::Spacing, place, words::Spacing));
        plan.what = points;
        break;
    }
    case LevelKind: {
        LevelTexts level;
        level.frequency = text(object, keys::Frequency, place);
        level.start = text(object, keys::LevelStart, place);
        level.stop = text(object, keys::LevelStop, place);
        level.step = text(object, keys::LevelStep, place);
        plan.what = level;
        break;
    }
    case ListKind:
        plan.what = readList(object, place);
        break;
    // Nothing to read for a step plan: `what` already holds StepTexts, as a new variant holds its
    // first alternative.
    default:
        break;
    }
    plan.shape = static_cast<control::SweepShape>(item(object, keys::Shape, place, words::Shape));
    plan.direction = static_cast<control::SweepDirection>(
        item(object, keys::Direction, place, words::Direction));
    plan.runs = text(object, keys::Runs, place);
    return plan;
}

// A setup as the file gives it: the pages, and the sweep's plan still in its texts.
struct FileSetup {
    Setup setup;
    // Filled only through readSweep, so a plan here means that setup.sweep is set too; readSetup
    // counts on this when it stores the finished plan.
    std::optional<PlanTexts> plan;
};

// The plan leaves through `plan` and not inside the result, because its texts can become a
// SweepDefinition only after the numbers are checked and the page's texts are in the locale's
// form.
SweepSetup readSweep(const QJsonObject &page, std::optional<PlanTexts> &plan) {
    const std::string place(keys::Sweep);
    requireKnownKeys(
        page, {keys::Time, keys::Power, keys::Start, keys::Step, keys::Stop, keys::Plan}, place);
    SweepSetup sweep;
    sweep.fields.time = text(page, keys::Time, place);
    sweep.fields.power = text(page, keys::Power, place);
    sweep.fields.start = text(page, keys::Start, place);
    sweep.fields.step = text(page, keys::Step, place);
    sweep.fields.stop = text(page, keys::Stop, place);
    // A plan of null is present, so objectOf refuses it; only a page without the key has the sweep
    // of its own fields.
    if (page.contains(qKey(keys::Plan)))
        plan = readPlan(objectOf(page.value(qKey(keys::Plan)), placeOf(place, keys::Plan)));
    return sweep;
}

control::PresetsInputs readPresets(const QJsonValue &value) {
    const std::string place(keys::Presets);
    const QJsonArray list = listOf(value, place);
    control::PresetsInputs presets;
    // The count must be exact: each list.at below is then in range, and no preset is left at a
    // default the file did not give.
    if (list.size() != static_cast<qsizetype>(presets.presets.size()))
        refuse(place + " must hold " + std::to_string(presets.presets.size()) + " presets, not " +
               std::to_string(list.size()));
    for (std::size_t i = 0; i < presets.presets.size(); ++i) {
        const std::string where = "preset " + std::to_string(i + 1);
        const QJsonObject preset = objectOf(list.at(static_cast<qsizetype>(i)), where);
        requireKnownKeys(preset, {keys::Frequency, keys::Power}, where);
        presets.presets[i].frequency = text(preset, keys::Frequency, where);
        presets.presets[i].power = text(preset, keys::Power, where);
    }
    return presets;
}

control::CorrectionInputs readCorrection(const QJsonObject &page) {
    const std::string place(keys::Correction);
    requireKnownKeys(page, {keys::Values, keys::State}, place);
    control::CorrectionInputs correction;
    const QJsonArray values =
        listOf(required(page, keys::Values, place), placeOf(place, keys::Values));
    // A value has no key, so its position alone says which frequency it belongs to, the first to
    // 10 MHz and the last to 120 MHz. With one left out, the ones after it would shift to the
    // wrong frequency.
    if (values.size() != static_cast<qsizetype>(correction.values.size()))
        refuse(placeOf(place, keys::Values) + " must hold " +
               std::to_string(correction.values.size()) + " values (10, 20, ... 120 MHz), not " +
               std::to_string(values.size()));
    // Named by the page's own field name, which forEachNumber uses too, so a wrong type and a bad
    // number point to the value in the same words.
    for (std::size_t i = 0; i < correction.values.size(); ++i)
        correction.values[i] =
            textOf(values.at(static_cast<qsizetype>(i)),
                   control::page_fields::correctionValue(static_cast<int>(i)).name);
    // The page keeps a bool and not an item: the second word of the list, item 1, means on, and
    // the first means off.
    correction.correctionOn = item(page, keys::State, place, words::CorrectionState) == 1;
    return correction;
}

// This page holds words and no number texts, so it is fully read once the three items are found;
// forEachNumber has nothing to visit in it.
control::PllInputs readPll(const QJsonObject &page) {
    const std::string place(keys::Pll);
    requireKnownKeys(page, {keys::Multiplier, keys::Pump, keys::Fs}, place);
    control::PllInputs pll;
    pll.multiplierItem = item(page, keys::Multiplier, place, multiplierWords());
    pll.pumpItem = item(page, keys::Pump, place, pumpWords());
    pll.sampleClockItem = item(page, keys::Fs, place, sampleClockWords());
    return pll;
}

// Words of our own for the parser's complaints, so they stay the same whatever Qt says.
std::string parseProblem(QJsonParseError::ParseError error) {
    switch (error) {
    case QJsonParseError::MissingNameSeparator:
        return "a ':' is missing after a key";
    case QJsonParseError::MissingValueSeparator:
        return "a ',' is missing between two values";
    case QJsonParseError::IllegalValue:
        return "this is not a JSON value";
    case QJsonParseError::IllegalNumber:
        return "a number is malformed";
    case QJsonParseError::IllegalEscapeSequence:
        return "a '\\' escape is not valid";
    case QJsonParseError::IllegalUTF8String:
        return "the text is not UTF-8";
    case QJsonParseError::MissingObject:
        return "an object was expected";
    case QJsonParseError::DeepNesting:
        return "it is nested too deeply";
    case QJsonParseError::DocumentTooLarge:
        return "it is too large";
    case QJsonParseError::GarbageAtEnd:
        return "something follows the end of the setup";
    // The errors not named above get the words for a cut file, the same ones parse uses when
    // endsEarly holds.
    default:
        break;
    }
    return "the file ends early (cut short?)";
}

// TerminationByNumber belongs here because the input ran out while a number was being read, before
// the list or object around it was closed.
bool endsEarly(QJsonParseError::ParseError error) {
    return error == QJsonParseError::UnterminatedObject ||
           error == QJsonParseError::UnterminatedArray ||
           error == QJsonParseError::UnterminatedString ||
           error == QJsonParseError::TerminationByNumber;
}

// These four are the white space of JSON; std::isspace would take more and depends on the C
// locale.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QJsonObject parse(std::string_view bytes) {
    // Needed although loadSetup looks at the file's size: it may pass on one byte more than the
    // limit, and checkSetup hands over written bytes that come from no file.
    if (bytes.size() > MaxSetupBytes)
        throw ReadError{std::string(TooLargeError)};
    // True for no bytes at all as well, since all_of holds for an empty range.
    if (std::all_of(bytes.begin(), bytes.end(), isBlank))
        refuse("the file is empty");
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        // Blanks at the end do not count as content. For "{" and two line feeds `end` is 1, so an
        // error at offset 1 or later is told as a file cut short, whatever the parser calls it.
        std::size_t end = bytes.size();
        while (end > 0 && isBlank(bytes[end - 1]))
            --end;
        // Held between 0 and the size, so the count below stays inside the bytes whatever offset
        // is reported.
        const std::size_t at =
            std::min(static_cast<std::size_t>(std::max(error.offset, 0)), bytes.size());
        const bool early = endsEarly(error.error) || at >= end;
        const auto line =
            1 + std::count(bytes.begin(), bytes.begin() + static_cast<long>(at), '\n');
        refuse("not JSON at line " + std::to_string(line) + ": " +
               (early ? "the file ends early (cut short?)" : parseProblem(error.error)));
    }
    // A QJsonDocument has an object or a list at its root, so what is not an object here is a
    // list.
    if (!document.isObject())
        refuse("not a dds-panel setup: the file holds a list, not an object");
    return document.object();
}

// Runs before any page is read, so a foreign file is told what it is and not refused for its first
// unknown key, and a version that is not supported is named before its new keys are met.
void requireFormat(const QJsonObject &root) {
    const QJsonValue format = root.value(qKey(keys::Format));
    if (format.isUndefined())
        refuse("not a dds-panel setup: it has no \"format\"");
    if (!format.isString())
        refuse("not a dds-panel setup: its format is " + typeName(format));
    const std::string name = format.toString().toStdString();
    if (name != FormatName)
        refuse("not a dds-panel setup: its format is " + quoted(name));

    const QJsonValue version = root.value(qKey(keys::Version));
    if (version.isUndefined())
        refuse("version is missing");
    if (!version.isDouble())
        refuse("version must be a number (1), not " + typeName(version));
    const double number = version.toDouble();
    if (number != FormatVersion) {
        // The bound keeps the cast to long long within its range. So 2 is shown as "2", while 1.5
        // and 1e20 go through QString::number and come out as "1.5" and "1e+20".
        const bool whole = std::fabs(number) < 1e15 && std::trunc(number) == number;
        refuse("version " +
               (whole ? std::to_string(static_cast<long long>(number))
                      : QString::number(number, 'g', 6).toStdString()) +
               " is not supported");
    }
}

// A plan's points, each checked by the engine's own rule.
control::SweepDefinition plannable(const PlanTexts &texts, const control::SweepInputs &fields) {
    const std::string place = std::string(keys::Sweep) + " " + std::string(keys::Plan);
    const std::optional<control::SweepDefinition> plan = planOf(texts, fields);
    if (!plan)
        refuse(place + ": a value is not a number");
    // Run for its refusal alone; the planned points are not kept. The ranges that rangeByPlan lets
    // through in checkNumber are judged here.
    const control::SweepPlanResult planned = control::planSweep(*plan);
    if (planned.refused)
        refuse(place + ": " + planned.refused->message);
    return *plan;
}

FileSetup readPages(const QJsonObject &root) {
    requireKnownKeys(root,
                     {keys::Format, keys::Version, keys::Manual, keys::Sweep, keys::Presets,
                      keys::Correction, keys::Pll},
                     "");
    const auto page = [&root](std::string_view key) {
        return objectOf(root.value(qKey(key)), std::string(key));
    };
    FileSetup file;
    Setup &setup = file.setup;
    // The key's presence decides, not its value: an absent page leaves its optional empty, while a
    // page of null is refused by objectOf. Pages are read in this fixed order whatever their order
    // in the file, so the same faults give the same first message.
    if (root.contains(qKey(keys::Manual)))
        setup.manual = readManual(page(keys::Manual));
    if (root.contains(qKey(keys::Sweep)))
        setup.sweep = readSweep(page(keys::Sweep), file.plan);
    // Presets are a list in the file, so the value goes straight to readPresets; `page` would
    // refuse it as no object.
    if (root.contains(qKey(keys::Presets)))
        setup.presets = readPresets(root.value(qKey(keys::Presets)));
    if (root.contains(qKey(keys::Correction)))
        setup.correction = readCorrection(page(keys::Correction));
    if (root.contains(qKey(keys::Pll)))
        setup.pll = readPll(page(keys::Pll));
    return file;
}

// The pages as the file gives them, their numbers still in the file's form: everything but
// the numbers' values and the sweep's points is checked.
FileSetup readFileForm(std::string_view bytes) {
    const QJsonObject root = parse(bytes);
    requireFormat(root);
    return readPages(root);
}

// Stops at the first number refused. A plan's numbers come right after the Sweep page's own, where
// forEachNumber calls atPlan, and before the presets.
void requireNumbers(const FileSetup &file, TextForm form) {
    const auto check = [form](const NumberField &field, const std::string &text) {
        // The message from checkNumber is already complete, so it is thrown as it is; refuse would
        // put a second "setup: " in front.
        if (const dds::Outcome<> checked = checkNumber(field, text, form); !checked)
            throw ReadError{checked.error()};
    };
    forEachNumber(file.setup, check, [&] {
        if (file.plan)
            forEachPlanNumber(*file.plan, check);
    });
}

} // namespace

dds::Result<Setup> readSetup(std::string_view bytes) {
    try {
        // The order of the steps matters: numbers are checked in the file's form, then swapped,
        // and only then is the plan built, because onPage reads the Sweep page's texts with the
        // locale's separator.
        FileSetup file = readFileForm(bytes);
        requireNumbers(file, TextForm::File);
        Setup &setup = file.setup;
        // With ',' as the locale's separator "10.5" becomes "10,5". The plan's texts are not
        // visited and keep their '.', which is how planOf reads them.
        forEachNumber(setup,
                      [](const NumberField &, std::string &text) { text = swapSeparator(text); });
        if (file.plan)
            setup.sweep->plan = plannable(*file.plan, setup.sweep->fields);
        // `setup` is a reference into `file`, so without the move the whole setup would be copied.
        return std::move(setup);
    } catch (const ReadError &refused) {
        return dds::Refused{refused.message};
    }
}

// Writes the setup and reads it back, so the rules for saving cannot drift from those for reading.
// The first pass quotes numbers as the pages show them; the full read after it also covers the
// plan.
dds::Outcome<> checkSetup(const Setup &setup) {
    // In the reader's order, but the numbers quoted as the pages hold them.
    const std::string written = writeSetup(setup);
    try {
        readFileForm(written);
        // The plan is left out because its texts exist only in the file's form, which the Page
        // form would misread under a ',' locale. readSetup below checks them.
        requireNumbers({setup, std::nullopt}, TextForm::Page);
    } catch (const ReadError &refused) {
        return dds::Refused{refused.message};
    }
    // Catches what a file cannot keep: a plan with a dwell of 20 beside a page time of "10" comes
    // back with 10, and the comparison below refuses it.
    const dds::Result<Setup> again = readSetup(written);
    if (!again)
        return dds::Refused{again.error()};
    // The file keeps only what a plan adds to the page, each number as it reads back.
    if (setup.sweep && setup.sweep->plan != again->sweep->plan)
        return dds::Refused{
            "setup: sweep plan: does not read back as it stands (it takes its dwell, and a "
            "points or step sweep its frequencies and power, from the sweep page)"};
    return dds::Done{};
}

} // namespace dds::setup
