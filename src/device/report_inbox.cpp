#include "device/report_inbox.h"

#include <QSocketNotifier>

#include <cerrno>
#include <optional>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace dds::device {

ReportInbox::ReportInbox(Deliver deliver) : deliver_(std::move(deliver)) {
    eventFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (eventFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    notifier_ = std::make_unique<QSocketNotifier>(eventFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { onReadable(); });
}

ReportInbox::~ReportInbox() {
    notifier_.reset();
    close(eventFd_);
}

void ReportInbox::post(std::uint64_t ticket, const protocol::StatusReport &report) {
    {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= Capacity)
            entries_.pop_front();
        entries_.push_back({ticket, report});
    }
    kick();
}

void ReportInbox::kick() {
    // Only fails when the counter would overflow, and then the main thread is woken anyway.
    eventfd_write(eventFd_, 1);
}

void ReportInbox::onReadable() {
    eventfd_t count = 0;
    eventfd_read(eventFd_, &count);
    // One entry per wake-up, taken under the lock: a handler that pumps the event loop
    // re-enters here and takes the next entry, so the order holds; and the wake-up for the
    // rest is armed before the handler runs, so a throwing handler strands nothing.
    std::optional<Entry> entry;
    {
        std::lock_guard lock(mutex_);
        if (entries_.empty())
            return;
        entry = entries_.front();
        entries_.pop_front();
        if (!entries_.empty())
            kick();
    }
    deliver_(*entry);
}

} // namespace dds::device
