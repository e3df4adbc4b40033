// The configuration file orvand.cfg: four lines (signature directory, a
// reserved line, BBS directory, a fixed note), written whole by the
// installer; the stages read it, and orvcheck checks it.
#pragma once

#include <string_view>

/// The fourth line. It sets nothing: the tagline range is fixed in the stage.
constexpr std::string_view configuration_note = "250 - Not NEGOTABLE";
