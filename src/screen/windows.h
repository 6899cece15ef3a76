// The three fixed windows and their colour schemes.
#pragma once

#include <cstdint>
#include <string_view>

namespace screen {

struct ColourPair {
  std::uint8_t colour;
  std::uint8_t mono;
};

struct Scheme {
  ColourPair interior, frame, title, shadow;
};

inline constexpr Scheme kBlueScheme = {{0x1E, 0x1E}, {0x18, 0x07}, {0x4E, 0x70}, {0x08, 0x0F}};
inline constexpr Scheme kRedScheme = {{0x4E, 0x4E}, {0x48, 0x07}, {0x70, 0x70}, {0x08, 0x0F}};

// Interior rectangle, scheme and titles of one window.
struct WindowLayout {
  int left, right, top, bottom;
  const Scheme* scheme;
  std::string_view top_title;
  std::string_view bottom_title;  // empty: none
};

inline constexpr std::string_view kProgramTitle = " DeskMail v3.0 ";
// The producer notice on the banner's bottom frame line.
inline constexpr std::string_view kProducerNotice = " Written by the DeskMail Team ";

inline constexpr WindowLayout kBannerLayout = {
    5, 75, 2, 11, &kBlueScheme, kProgramTitle, kProducerNotice};
inline constexpr WindowLayout kStatusLayout = {5, 75, 15, 23, &kBlueScheme, " Status ", {}};
inline constexpr WindowLayout kCompressionLayout = {
    5, 75, 8, 20, &kRedScheme, " Compression Window ", {}};

// Frame characters of code page 437: double along the top and bottom,
// single down the sides.
inline constexpr std::uint8_t kFrameTopLeft = 0xD5;
inline constexpr std::uint8_t kFrameTopRight = 0xB8;
inline constexpr std::uint8_t kFrameBottomLeft = 0xD4;
inline constexpr std::uint8_t kFrameBottomRight = 0xBE;
inline constexpr std::uint8_t kFrameHorizontal = 0xCD;
inline constexpr std::uint8_t kFrameVertical = 0xB3;

}  // namespace screen
