// SPDX-License-Identifier: MIT
#include "app/scpi_window_server.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>

ScpiWindowServer::ScpiWindowServer(dds::generator::Generator &generator, std::uint16_t port)
    : port_(port), instrument_(generator),
      server_(instrument_, QCoreApplication::applicationVersion().toStdString()) {}

bool ScpiWindowServer::start() {
    const QByteArray name = QCoreApplication::applicationName().toLocal8Bit();
    if (!server_.listen(QHostAddress(QHostAddress::LocalHost), port_)) {
        std::fprintf(stderr, "%s: SCPI server: cannot listen on 127.0.0.1 port %u: %s\n",
                     name.constData(), unsigned{port_}, qPrintable(server_.errorString()));
        return false;
    }
    std::fprintf(stderr, "%s: SCPI server on 127.0.0.1 port %u\n", name.constData(),
                 unsigned{server_.port()});
    return true;
}
