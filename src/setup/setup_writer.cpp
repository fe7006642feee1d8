// SPDX-License-Identifier: MIT
#include "setup/setup_writer.h"

#include "setup/format_words.h"
#include "setup/number_fields.h"
#include "setup/plan_texts.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <utility>
#include <variant>
#include <vector>

namespace dds::setup {

namespace {

// Turns a setup into JSON text in two stages: the page functions build a tree of Json values, then
// one recursive pass over that tree appends the text to a string. writeSetup works on its own
// copy, converts the separators there first, and then adds a subtree for each page that is
// present. Choices held as numbers or enums are turned into words on the way, while typed-in
// fields stay strings. The order of the add calls is the order of the keys in the file.
constexpr int IndentWidth = 4;

// A JSON value in the order it is written: Qt's own objects sort their keys, and a setup
// reads best in the pages' order.
class Json {
public:
    // Lines puts each member or element on its own indented line; Row keeps them on one line,
    // separated by a comma and a space. It governs one container, not the ones nested in it.
    enum class Layout { Lines, Row };

    static Json text(std::string_view value) { return Json(std::string(value)); }
    static Json number(int value) { return Json(value); }
    static Json object(Layout layout = Layout::Lines) { return Json(Members{}, layout); }
    static Json list(Layout layout = Layout::Lines) { return Json(Items{}, layout); }

    // Works on a value made by object(); on any other kind std::get throws
    // std::bad_variant_access. Keys are not compared with those already there, so adding one twice
    // writes it twice.
    Json &add(std::string_view key, Json value) {
        std::get<Members>(value_).emplace_back(std::string(key), std::move(value));
        return *this;
    }
    // The counterpart of add for a value made by list(), with the same throw on any other kind.
    Json &push(Json value) {
        std::get<Items>(value_).push_back(std::move(value));
        return *this;
    }

    // Appends to out and calls itself for nested values. The indent is the column of the line on
    // which this value starts, so a container's closing bracket can return to it; strings and
    // numbers ignore it.
    void write(std::string &out, int indent) const {
        if (const auto *text = std::get_if<std::string>(&value_)) {
            writeString(out, *text);
        } else if (const auto *number = std::get_if<int>(&value_)) {
            out += std::to_string(*number);
        } else if (const auto *members = std::get_if<Members>(&value_)) {
            writeBlock(out, indent, '{', '}', members->size(), [&](std::size_t i) {
                writeString(out, (*members)[i].first);
                out += ": ";
                (*members)[i].second.write(out, indent + IndentWidth);
            });
        } else {
            // The three other alternatives have been ruled out by now, so this std::get finds its
            // list.
            const Items &items = std::get<Items>(value_);
            writeBlock(out, indent, '[', ']', items.size(),
                       [&](std::size_t i) { items[i].write(out, indent + IndentWidth); });
        }
    }

private:
    using Members = std::vector<std::pair<std::string, Json>>;
    using Items = std::vector<Json>;

    explicit Json(std::string value) : value_(std::move(value)) {}
    explicit Json(int value) : value_(value) {}
    Json(Members members, Layout layout) : value_(std::move(members)), layout_(layout) {}
    Json(Items items, Layout layout) : value_(std::move(items)), layout_(layout) {}

    // Shared by objects and lists: it places brackets, commas and white space, and writeOne(i)
    // appends the entry itself. With indent 4 and Lines, entries start at column 8 and the closing
    // bracket at column 4; with Row, two entries come out as [a, b].
    template <typename WriteOne>
    void writeBlock(std::string &out, int indent, char open, char close, std::size_t count,
                    WriteOne writeOne) const {
        out += open;
        // An empty container becomes {} or [] in either layout, with no line break between the
        // brackets.
        if (count == 0) {
            out += close;
            return;
        }
        const bool row = layout_ == Layout::Row;
        for (std::size_t i = 0; i < count; ++i) {
            // The comma goes before every entry but the first, so none trails after the last,
            // which JSON forbids.
            out += i == 0 ? "" : ",";
            if (row)
                out += i == 0 ? "" : " ";
            else
                out += "\n" + std::string(static_cast<std::size_t>(indent + IndentWidth), ' ');
            writeOne(i);
        }
        if (!row)
            out += "\n" + std::string(static_cast<std::size_t>(indent), ' ');
        out += close;
    }

    // As JSON text: valid UTF-8 (a malformed sequence becomes U+FFFD), with quotes,
    // backslashes and control characters escaped.
    static void writeString(std::string &out, std::string_view text) {
        // The round trip through QString is what repairs malformed input; the loop below can then
        // copy bytes from 0x80 up unchanged, as parts of valid sequences.
        const QByteArray utf8 =
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
        out += '"';
        for (const char c : utf8) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Where char is signed, bytes of a multi-byte character are negative; without the
                // cast they would pass as control characters and be escaped one by one.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
            }
        }
        out += '"';
    }

    // Members and Items contain Json in turn, which works because std::vector may be named with a
    // type that is still incomplete.
    std::variant<std::string, int, Members, Items> value_;
    Layout layout_ = Layout::Lines;
};

Json manualPage(const control::ManualInputs &manual) {
    Json page = Json::object();
    page.add(keys::Frequency, Json::text(manual.frequency));
    page.add(keys::Unit, Json::text(wordOf(unitWords(), manual.unitItem)));
    page.add(keys::Power, Json::text(manual.power));
    page.add(keys::Clock, Json::text(wordOf(words::Clock, manual.clockSourceItem)));
    page.add(keys::Control, Json::text(wordOf(words::Control, manual.controlItem)));
    return page;
}

// The enum's numeric value selects the word, so the enumerators and the word list have to keep the
// same order.
template <typename Enum> Json word(WordList list, Enum value) {
    return Json::text(wordOf(list, static_cast<int>(value)));
}

Json planObject(const PlanTexts &plan) {
    Json object = Json::object();
    // The kind comes from the position of the active alternative in the variant; reordering the
    // alternatives without words::Kind would label plans wrongly.
    object.add(keys::Kind, Json::text(wordOf(words::Kind, static_cast<int>(plan.what.index()))));
    if (const auto *points = std::get_if<PointsTexts>(&plan.what)) {
        object.add(keys::Points, Json::text(points->points));
        object.add(keys::Spacing, word(words::Spacing, points->spacing));
    } else if (const auto *level = std::get_if<LevelTexts>(&plan.what)) {
        object.add(keys::Frequency, Json::text(level->frequency));
        object.add(keys::LevelStart, Json::text(level->start));
        object.add(keys::LevelStop, Json::text(level->stop));
        object.add(keys::LevelStep, Json::text(level->step));
    } else if (const auto *list = std::get_if<ListTexts>(&plan.what)) {
        Json rows = Json::list();
        for (const ListPointTexts &point : list->points) {
            Json row = Json::object(Json::Layout::Row);
            row.add(keys::Frequency, Json::text(point.frequency));
            row.add(keys::Power, Json::text(point.power));
            // A point without a dwell gets no such key, which keeps it distinct from a point whose
            // dwell text is empty.
            if (point.dwell)
                row.add(keys::Dwell, Json::text(*point.dwell));
            rows.push(std::move(row));
        }
        object.add(keys::List, std::move(rows));
    }
    object.add(keys::Shape, word(words::Shape, plan.shape));
    object.add(keys::Direction, word(words::Direction, plan.direction));
    object.add(keys::Runs, Json::text(plan.runs));
    return object;
}

Json sweepPage(const SweepSetup &sweep) {
    Json page = Json::object();
    page.add(keys::Time, Json::text(sweep.fields.time));
    page.add(keys::Power, Json::text(sweep.fields.power));
    page.add(keys::Start, Json::text(sweep.fields.start));
    page.add(keys::Step, Json::text(sweep.fields.step));
    page.add(keys::Stop, Json::text(sweep.fields.stop));
    // The plan is optional within the page: without one the key is left out, not written as null.
    if (sweep.plan)
        page.add(keys::Plan, planObject(planTexts(*sweep.plan)));
    return page;
}

// The one page that is a list at its top level; with no presets it is written as [].
Json presetsPage(const control::PresetsInputs &presets) {
    Json list = Json::list();
    for (const control::PresetTexts &preset : presets.presets) {
        Json row = Json::object(Json::Layout::Row);
        row.add(keys::Frequency, Json::text(preset.frequency));
        row.add(keys::Power, Json::text(preset.power));
        list.push(std::move(row));
    }
    return list;
}

// The values share a single line through the Row layout, while the page around them uses one line
// per key.
Json correctionPage(const control::CorrectionInputs &correction) {
    Json values = Json::list(Json::Layout::Row);
    for (const std::string &value : correction.values)
        values.push(Json::text(value));
    Json page = Json::object();
    page.add(keys::Values, std::move(values));
    page.add(keys::State, Json::text(wordOf(words::CorrectionState, correction.correctionOn)));
    return page;
}

Json pllPage(const control::PllInputs &pll) {
    Json page = Json::object();
    page.add(keys::Multiplier, Json::text(wordOf(multiplierWords(), pll.multiplierItem)));
    page.add(keys::Pump, Json::text(wordOf(pumpWords(), pll.pumpItem)));
    page.add(keys::Fs, Json::text(wordOf(sampleClockWords(), pll.sampleClockItem)));
    return page;
}

} // namespace

std::string writeSetup(const Setup &given) {
    Setup setup = given;
    // Has to run before the pages are built, since they copy the texts into the tree. It edits the
    // copy, so the caller's setup keeps its own separators.
    forEachNumber(setup,
                  [](const NumberField &, std::string &text) { text = swapSeparator(text); });

    Json root = Json::object();
    root.add(keys::Format, Json::text(FormatName));
    root.add(keys::Version, Json::number(FormatVersion));
    // A page that is not held leaves no key behind; a setup with no pages still yields an object
    // with the format and version.
    if (setup.manual)
        root.add(keys::Manual, manualPage(*setup.manual));
    if (setup.sweep)
        root.add(keys::Sweep, sweepPage(*setup.sweep));
    if (setup.presets)
        root.add(keys::Presets, presetsPage(*setup.presets));
    if (setup.correction)
        root.add(keys::Correction, correctionPage(*setup.correction));
    if (setup.pll)
        root.add(keys::Pll, pllPage(*setup.pll));

    std::string out;
    root.write(out, 0);
    out += '\n';
    return out;
}

} // namespace dds::setup
