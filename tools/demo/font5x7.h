#pragma once

#include <functional>
#include <string_view>

namespace rastik::demo {

// Draws text in a 5 x 7 pixel font, each font pixel `scale` x `scale` large,
// calling plot(x, y) for every lit pixel. Capital letters, digits and a few
// marks; other characters are blank. Returns the width drawn.
int DrawText(std::string_view text, int left, int top, int scale, const std::function<void(int, int)>& plot);

}  // namespace rastik::demo
