// SPDX-License-Identifier: MIT
#pragma once

namespace dds::generator {
class Generator;
}

namespace dds::cli {

// What `serve` says on stderr while it runs: once when the generator is lost, once when it
// is taken again; a device change that takes it again while held is no change.
void sayWhenLostAndFound(generator::Generator &generator);

} // namespace dds::cli
