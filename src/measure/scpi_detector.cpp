// SPDX-License-Identifier: MIT
#include "measure/scpi_detector.h"

#include "measure/answer_text.h"

#include <cmath>
#include <vector>

namespace dds::measure {

namespace {

// Drives an instrument that speaks SCPI over a LineLink, and reports each failure with the URL and
// usually the command behind it. Everything sent goes through sendLine, and everything asked
// through query, which sends and then waits for one line. A failed send or receive is remembered
// in broken_, after which sendLine refuses every command. Settings have no answer of their own, so
// tune and read look in the instrument's error queue to learn whether they were taken. connect has
// to succeed before the detector is handed out.
constexpr std::string_view IdentityQuery = "*IDN?";
constexpr std::string_view ClearStatus = "*CLS";
constexpr std::string_view ErrorQuery = "SYST:ERR?";
constexpr std::string_view HertzPlaceholder = "{hz}";
// An instrument whose queue never empties (or that answers every query alike) stops here.
constexpr int MaxErrorsRead = 8;

class ScpiDetector : public Detector {
public:
    ScpiDetector(std::string url, std::unique_ptr<LineLink> link, const DetectorOptions &options)
        : url_(std::move(url)), link_(std::move(link)), options_(options) {}

    Outcome<> connect() {
        // Clears old entries from the error queue, which the first tune would otherwise report as
        // its own.
        if (auto cleared = sendLine(ClearStatus); !cleared)
            return cleared;
        Result<std::string> identity = query(IdentityQuery);
        if (!identity)
            return Refused{identity.error()};
        identity_ = *identity;
        return Done{};
    }

    std::string name() const override {
        return identity_.empty() ? url_ : url_ + " (" + identity_ + ")";
    }

    Outcome<> tune(double hertz) override {
        // An empty command means the instrument is not tuned from here, so its error queue is not
        // read either.
        if (options_.tuneCommand.empty())
            return Done{};
        const std::string command = withFrequency(options_.tuneCommand, hertz);
        if (auto sent = sendLine(command); !sent)
            return sent;
        return checkErrors(command);
    }

    Result<double> read() override {
        if (!options_.prepareCommand.empty()) {
            if (auto sent = sendLine(options_.prepareCommand); !sent)
                return Refused{sent.error()};
        }
        Result<std::string> answer = query(options_.readCommand);
        if (!answer)
            return Refused{answer.error()};
        Result<double> level = parseLevel(*answer);
        // The queue is asked as well, because an instrument that rejected the query may have put
        // the reason there.
        if (!level)
            return Refused{withInstrumentErrors(
                fail(options_.readCommand, "garbage answer " + quoteAnswer(*answer)))};
        if (isSentinelLevel(*level))
            return Refused{withInstrumentErrors(
                fail(options_.readCommand,
                     "no reading (the instrument answered " + quoteAnswer(*answer) + ")"))};
        // The prepare command sends no answer, so a rejected one shows up only in the queue. A
        // good level is then thrown away, since it may have been read without the preparation.
        if (!options_.prepareCommand.empty())
            if (auto checked = checkErrors(options_.prepareCommand); !checked)
                return Refused{checked.error()};
        return *level;
    }

    Result<std::vector<std::string>> errors() override {
        std::vector<std::string> entries;
        // Each query takes one entry, and code 0 ends the loop. With three errors waiting that
        // makes four queries; with eight or more the loop stops after eight and leaves the rest in
        // the queue.
        for (int i = 0; i < MaxErrorsRead; ++i) {
            Result<std::string> answer = query(ErrorQuery);
            if (!answer)
                return Refused{answer.error()};
            Result<std::optional<std::string>> entry = parseErrorEntry(*answer);
            if (!entry)
                return Refused{fail(ErrorQuery, "garbage answer " + quoteAnswer(*answer))};
            if (!entry->has_value())
                break;
            entries.push_back(**entry);
        }
        return entries;
    }

    // Touches only the link, whose pointer is not changed after construction, so it does not race
    // with broken_ on the measuring thread. The wait it ends fails there as "cancelled", and that
    // is stored in broken_.
    void cancel() override { link_->cancel(); }

private:
    std::string fail(std::string_view command, std::string_view what) const {
        return url_ + ": '" + std::string(command) + "': " + std::string(what);
    }

    // Once an answer is missed, the next one could be the late answer to the last query:
    // no later call trusts the link.
    Outcome<> usable() const {
        if (broken_.empty())
            return Done{};
        return Refused{url_ + ": not used after the earlier failure (" + broken_ + ")"};
    }

    Outcome<> sendLine(std::string_view command) {
        if (auto ok = usable(); !ok)
            return ok;
        if (auto sent = link_->send(command, Clock::now() + options_.timeout); !sent) {
            // Keeps the bare phrase, without URL and command, because usable puts it inside a line
            // that already starts with the URL.
            broken_ = sent.error();
            return Refused{fail(command, sent.error())};
        }
        return Done{};
    }

    Result<std::string> query(std::string_view command) {
        if (auto sent = sendLine(command); !sent)
            return Refused{sent.error()};
        // A fresh deadline: the answer gets the full timeout however long the send took.
        Result<std::string> answer = link_->receive(Clock::now() + options_.timeout);
        if (!answer) {
            broken_ = answer.error();
            return Refused{fail(command, answer.error())};
        }
        return answer;
    }

    // Reading the queue also empties it, so what is found belongs to the commands since the last
    // check. A queue that cannot be read counts as a failure too.
    Outcome<> checkErrors(std::string_view after) {
        Result<std::vector<std::string>> entries = errors();
        if (!entries)
            return Refused{entries.error()};
        if (entries->empty())
            return Done{};
        return Refused{fail(after, "instrument error " + joined(*entries))};
    }

    // A failed reading with what the instrument's queue says about it, when it can be read.
    std::string withInstrumentErrors(std::string line) {
        if (!broken_.empty())
            return line;
        // If the queue cannot be read, that second failure is left out and the line about the
        // reading stands as it was. The failed query still marks the link as broken when no answer
        // came.
        Result<std::vector<std::string>> entries = errors();
        if (entries && !entries->empty())
            line += "; instrument error " + joined(*entries);
        return line;
    }

    static std::string joined(const std::vector<std::string> &entries) {
        std::string text;
        for (const std::string &entry : entries)
            text += (text.empty() ? "" : "; ") + entry;
        return text;
    }

    std::string url_;
    std::unique_ptr<LineLink> link_;
    DetectorOptions options_;
    std::string identity_;
    // Why the link failed, empty while it works. Nothing resets it, so going on takes a newly
    // opened detector.
    std::string broken_;
};

} // namespace

std::string withFrequency(std::string_view command, double hertz) {
    // Rounded to an integer first, so the command holds plain digits: 100000000.6 becomes
    // "100000001", with no decimals or exponent.
    const std::string hz = std::to_string(std::llround(hertz));
    std::string text(command);
    // The search goes on behind the digits just put in, so several placeholders in one command are
    // all replaced.
    for (auto at = text.find(HertzPlaceholder); at != std::string::npos;
         at = text.find(HertzPlaceholder, at + hz.size()))
        text.replace(at, HertzPlaceholder.size(), hz);
    return text;
}

Result<std::unique_ptr<Detector>> openScpiDetector(std::string url, std::unique_ptr<LineLink> link,
                                                   const DetectorOptions &options) {
    auto detector = std::make_unique<ScpiDetector>(std::move(url), std::move(link), options);
    // On failure the detector is destroyed on return, and the link it owns goes with it.
    if (auto connected = detector->connect(); !connected)
        return Refused{connected.error()};
    return std::unique_ptr<Detector>(std::move(detector));
}

} // namespace dds::measure
