/*
 * Sets up a panel window wired to a simulated generator, and spins the Qt event loop either until
 * the window reports a connection or for a fixed time.
 */
#pragma once

#include "app/tform1.h"
#include "sim/simulated_bus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>

// A window connected to one simulated generator.
struct BenchForm {
    // Member order matters: the bus must exist before the generator is plugged in and before the
    // form takes its backend.
    std::shared_ptr<dds::sim::SimulatedBus> bus = dds::sim::SimulatedBus::create();
    std::shared_ptr<dds::sim::SimulatedGenerator> generator = bus->plugGenerator();
    TForm1 form{bus->makeBackend()};

    bool waitConnected(int timeoutMs = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (form.Label_device_conn_check->text() != "Connected" && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return form.Label_device_conn_check->text() == "Connected";
    }
};

// Runs the event loop for the given time.
inline void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
