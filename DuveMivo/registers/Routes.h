#pragma once

#include "DuveMivo/registers/Chips.h"

namespace Hardware::MetaInfo {

/// The instances of a block on one chip, and how the S-channel reaches each.
struct Instances {
  struct Target {
    U16 accType;
    U16 dstBlk;
  };

  constexpr Instances() = default;
  constexpr Instances(Target only) : count(1), target{only} {}
  constexpr Instances(Target core0, Target core1) : count(2), target{core0, core1} {}

  U16 count = 0;
  Target target[4]{};
};

/// Jericho3 has a block once in each of its four cores, and puts the core above the block's number.
constexpr Instances inEachCore(U16 block) {
  Instances instances;
  for (; instances.count < 4; ++instances.count) {
    instances.target[instances.count] = {0, static_cast<U16>(block + 0x100 * instances.count)};
  }
  return instances;
}

using Route = PerChip<Instances>;

// Each pair is {access type, destination block}: that of core 0, then that of core 1.
// clang-format off
inline constexpr Route ire = {
    {c690, {{14, 4}, {12, 8}}},  {c850, {{14, 12}, {14, 24}}}, {jericho3, inEachCore(0x10)},
    {c800, {{6, 4}}},            {c859, {{14, 12}}},           {c480, {{24, 10}}}};
inline constexpr Route ippa = {
    {c690, {{8, 2}, {22, 9}}},   {c850, {{4, 14}, {4, 26}}},   {jericho3, inEachCore(0x24)},
    {c800, {{8, 10}}},           {c859, {{4, 14}}},            {c480, {{8, 17}}}};
inline constexpr Route ippd = {
    {c690, {{14, 2}, {28, 9}}},  {c850, {{10, 14}, {10, 26}}}, {jericho3, inEachCore(0x27)},
    {c800, {{8, 9}}},            {c859, {{10, 14}}},           {c480, {{2, 18}}}};
inline constexpr Route ippe = {
    {c690, {{16, 2}, {30, 9}}},  {c850, {{0, 14}, {0, 26}}},   {jericho3, inEachCore(0x22)},
    {c800, {{4, 10}}},           {c859, {{0, 14}}},            {c480, {{16, 17}}}};
inline constexpr Route ippf = {
    {c690, {{18, 2}, {0, 10}}},  {c850, {{2, 14}, {2, 26}}},   {jericho3, inEachCore(0x23)},
    {c800, {{6, 10}}},           {c859, {{2, 14}}},            {c480, {{24, 12}}}};
inline constexpr Route cgm = {
    {c690, {{8, 1}, {22, 8}}},   {c850, {{0, 12}, {0, 24}}},   {jericho3, inEachCore(0x53)},
    {c800, {{22, 1}}},           {c859, {{0, 12}}},            {c480, {{24, 13}}}};
/// The same as `cgm` until Jericho3, which has the sniff actions in another block.
inline constexpr Route cgmSniff = {
    {c690, {{8, 1}, {22, 8}}},   {c850, {{0, 12}, {0, 24}}},   {jericho3, inEachCore(0x11)},
    {c800, {{22, 1}}},           {c859, {{0, 12}}},            {c480, {{24, 13}}}};
inline constexpr Route itpp0 = {
    {c690, {{22, 2}, {4, 10}}},  {c850, {{24, 12}, {24, 24}}}, {jericho3, inEachCore(0x5c)},
    {c800, {{18, 4}}},           {c859, {{24, 12}}},           {c480, {{30, 11}}}};
inline constexpr Route itpp1 = {
    {c690, {{20, 2}, {2, 10}}},  {c850, {{20, 12}, {20, 24}}}, {jericho3, inEachCore(0x5a)},
    {c800, {{28, 9}}},           {c859, {{20, 12}}},           {c480, {{16, 11}}}};
inline constexpr Route etppa = {
    {c690, {{26, 2}, {8, 10}}},  {c850, {{26, 13}, {26, 25}}}, {jericho3, inEachCore(0x1f)},
    {c800, {{20, 5}}},           {c859, {{26, 13}}},           {c480, {{8, 8}}}};
inline constexpr Route etppb = {
    {c690, {{28, 2}, {10, 10}}}, {c850, {{28, 13}, {28, 25}}}, {jericho3, inEachCore(0x20)},
    {c800, {{2, 9}}},            {c859, {{28, 13}}},           {c480, {{16, 9}}}};
inline constexpr Route etppc = {
    {c690, {{30, 2}, {12, 10}}}, {c850, {{30, 13}, {30, 25}}}, {jericho3, inEachCore(0x21)},
    {c800, {{8, 4}}},            {c859, {{30, 13}}},           {c480, {{24, 9}}}};
inline constexpr Route epni = {
    {c690, {{16, 1}, {30, 8}}},  {c850, {{18, 13}, {18, 25}}},
    {c800, {{4, 4}}},            {c859, {{18, 13}}},           {c480, {{0, 10}}}};

// The cores of a chip share these, except that each core of Jericho3 has its own MDB.
inline constexpr Route mdb = {
    {c690, {{2, 5}}},  {c800, {{0, 12}}}, {c85x, {{24, 36}}}, {c480, {{8, 20}}},  {jericho3, inEachCore(0x1e)}};
inline constexpr Route eventor = {
    {c690, {{10, 6}}}, {c800, {{2, 13}}}, {c85x, {{28, 36}}}, {c480, {{24, 20}}}, {jericho3, {{0, 0xe0}}}};
// clang-format on

}  // namespace Hardware::MetaInfo
