// Which GL renderers count as software: there the window is drawn without compositing.
#include "app/drawing.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct Case {
  std::string_view renderer;
  bool software;
};

class RendererTest : public testing::TestWithParam<Case> {};

TEST_P(RendererTest, CountsAsSoftwareOrNot) {
  EXPECT_EQ(rivo::app::gl_runs_in_software(GetParam().renderer), GetParam().software)
      << GetParam().renderer;
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, RendererTest,
    testing::Values(Case{"llvmpipe (LLVM 19.1.7, 256 bits)", true}, Case{"softpipe", true},
                    Case{"Mesa DRI swrast", true}, Case{"Software Rasterizer", true},
                    Case{"", true}, Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                    Case{"AMD Radeon Graphics (radeonsi, renoir, LLVM 19.1.7, DRM 3.61)", false},
                    Case{"NVIDIA GeForce GTX 1650/PCIe/SSE2", false},
                    Case{"virgl (Intel(R) Iris(R) Xe Graphics)", false}));

} // namespace
