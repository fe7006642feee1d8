// SPDX-License-Identifier: MIT
#include "device/thread_inbox.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace dds::device {

InboxPort::InboxPort() {
    eventFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (eventFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

InboxPort::~InboxPort() {
    close(eventFd_);
}

void InboxPort::post(const ThreadNote &note) {
    {
        std::lock_guard lock(mutex_);
        if (note.kind == ThreadNote::Kind::Report) {
            if (reports_ >= ReportCapacity) {
                const auto oldest = std::find_if(notes_.begin(), notes_.end(), [](const auto &n) {
                    return n.kind == ThreadNote::Kind::Report;
                });
                notes_.erase(oldest);
                --reports_;
            }
            ++reports_;
        }
        notes_.push_back(note);
    }
    kick();
}

void InboxPort::kick() {
    // Only fails when the counter would overflow, and then the main thread is woken anyway.
    eventfd_write(eventFd_, 1);
}

std::optional<ThreadNote> InboxPort::take() {
    eventfd_t count = 0;
    eventfd_read(eventFd_, &count);
    std::lock_guard lock(mutex_);
    if (notes_.empty())
        return std::nullopt;
    ThreadNote note = notes_.front();
    notes_.pop_front();
    if (note.kind == ThreadNote::Kind::Report)
        --reports_;
    if (!notes_.empty())
        kick();
    return note;
}

ThreadInbox::ThreadInbox(Deliver deliver)
    : deliver_(std::move(deliver)), port_(std::make_shared<InboxPort>()) {
    notifier_ = std::make_unique<QSocketNotifier>(port_->eventFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { onReadable(); });
}

ThreadInbox::~ThreadInbox() {
    notifier_.reset();
}

void ThreadInbox::onReadable() {
    // One note per wake-up: a handler that pumps the event loop re-enters here and takes the
    // next one, so the order holds; and the wake-up for the rest is armed before the handler
    // runs, so a throwing handler strands nothing.
    if (const std::optional<ThreadNote> note = port_->take())
        deliver_(*note);
}

} // namespace dds::device
