// Which GL renderers count as software, and how the window is then drawn: without compositing,
// and put on screen by GTK's cairo renderer unless the user named a renderer of their own.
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

struct Choice {
  std::string_view gl_renderer;
  std::string_view user_renderer;
  bool flat;
  std::string_view toolkit_renderer;
};

class DrawingTest : public testing::TestWithParam<Choice> {};

TEST_P(DrawingTest, ChoosesHowTheWindowIsDrawn) {
  const Choice &c = GetParam();
  const rivo::app::Drawing drawing = rivo::app::choose_drawing(c.gl_renderer, c.user_renderer);
  EXPECT_EQ(drawing.flat, c.flat) << c.gl_renderer << " / " << c.user_renderer;
  EXPECT_EQ(drawing.toolkit_renderer, c.toolkit_renderer)
      << c.gl_renderer << " / " << c.user_renderer;
}

constexpr std::string_view k_llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
constexpr std::string_view k_intel = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";

INSTANTIATE_TEST_SUITE_P(
    Choices, DrawingTest,
    testing::Values(
        // Software GL and no choice of the user's: flat, and cairo instead of GL.
        Choice{k_llvmpipe, "", true, "cairo"}, Choice{"softpipe", "", true, "cairo"},
        Choice{"Mesa DRI swrast", "", true, "cairo"},
        // No GL at all: GTK would fall back to cairo itself; asking for it costs nothing.
        Choice{"", "", true, "cairo"},
        // The user's own renderer is kept, whatever it is; the page is still drawn flat.
        Choice{k_llvmpipe, "gl", true, ""}, Choice{k_llvmpipe, "cairo", true, ""},
        Choice{k_llvmpipe, "vulkan", true, ""},
        // A real GPU: nothing changes, with or without a choice of the user's.
        Choice{k_intel, "", false, ""}, Choice{k_intel, "cairo", false, ""},
        Choice{"NVIDIA GeForce GTX 1650/PCIe/SSE2", "", false, ""}));

} // namespace
