// Tests for the terminal families behind cursor shapes, software blink and
// metaSendsEscape, and for the mode strings sent at the start and the end.
#include "platform/terminal/terminal_traits.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace keylex {
namespace {

// Checks how a terminal is classified and which control strings follow from that. DetectTraits
// combines the TERM name, the environment and a few terminfo facts into a TerminalTraits value,
// whose cursor control and metaSendsEscape flag then decide the strings sent at start, at exit and
// in an emergency. Env replaces the process environment and answers only whether a name is set, so
// the results do not depend on the terminal the tests run in.
struct Env {
  std::set<std::string> names;
  bool operator()(const char* name) const { return names.count(name) != 0; }
};

TEST(DetectTraitsTest, ByTermAndEnvironment) {
  struct Case {
    std::string term;
    std::set<std::string> env;
    TerminfoFacts facts;
    TerminalTraits traits;
  };
  // The first fact is whether terminfo has the cursor style capability, the second whether it has
  // blink.
  const TerminfoFacts plain{false, true};
  const TerminfoFacts with_ss{true, true};
  const TerminfoFacts no_blink{false, false};
  using C = CursorControl;
  // The expected traits are cursor control, blinking and metaSendsEscape, in that order. The
  // sources are combined field by field: with TERM=tmux-256color, KITTY_WINDOW_ID turns off
  // blinking only, while the cursor control still comes from tmux. Likewise an Alacritty variable
  // under xterm-256color leaves metaSendsEscape on.
  const Case cases[] = {
      {"xterm-256color", {}, with_ss, {C::kDecscusr, true, true}},
      {"xterm", {}, plain, {C::kDecscusr, true, true}},
      {"", {}, with_ss, {C::kDecscusr, true, true}},  // unset: taken as an xterm
      {"vte-256color", {}, plain, {C::kDecscusr, true, false}},
      {"konsole-256color", {}, plain, {C::kDecscusr, true, false}},
      {"rxvt-unicode-256color", {}, plain, {C::kDecscusr, true, false}},
      {"tmux-256color", {}, plain, {C::kDecscusr, true, false}},
      {"screen", {"TMUX"}, plain, {C::kDecscusr, true, false}},  // tmux calling itself screen
      {"screen-256color", {}, plain, {C::kVisibilityOnly, true, false}},  // GNU screen
      {"linux", {}, plain, {C::kLinuxConsole, true, false}},
      {"vt100", {}, plain, {C::kVisibilityOnly, true, false}},
      // mlterm honours metaSendsEscape too.
      {"mlterm", {}, plain, {C::kVisibilityOnly, true, true}},
      {"mlterm-256color", {}, with_ss, {C::kDecscusr, true, true}},
      {"foot", {}, with_ss, {C::kDecscusr, true, false}},  // known by its terminfo
      // Terminals that never blink, by name or by their variables.
      {"xterm-kitty", {}, with_ss, {C::kDecscusr, false, true}},
      {"alacritty", {}, with_ss, {C::kDecscusr, false, false}},
      {"tmux-256color", {"KITTY_WINDOW_ID", "TMUX"}, plain, {C::kDecscusr, false, false}},
      {"xterm-256color", {"ALACRITTY_SOCKET"}, with_ss, {C::kDecscusr, false, true}},
      {"xterm-256color", {"ALACRITTY_WINDOW_ID"}, with_ss, {C::kDecscusr, false, true}},
      {"ansi", {}, no_blink, {C::kVisibilityOnly, false, false}},  // no blink capability
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("TERM=" + c.term);
    EXPECT_EQ(DetectTraits(c.term, Env{c.env}, c.facts), c.traits);
  }
}

TEST(CursorShapeTest, SequencesAndVisibilities) {
  using C = CursorControl;
  using S = CursorShape;
  EXPECT_EQ(CursorShapeSequence(C::kDecscusr, S::kUnderline), "\x1b[4 q");
  // DECSCUSR has no half block, so a steady full block (2) takes its place; the Linux console
  // below does have one (4).
  EXPECT_EQ(CursorShapeSequence(C::kDecscusr, S::kHalfBlock), "\x1b[2 q");
  EXPECT_EQ(CursorShapeSequence(C::kLinuxConsole, S::kUnderline), "\x1b[?2c");
  EXPECT_EQ(CursorShapeSequence(C::kLinuxConsole, S::kHalfBlock), "\x1b[?4c");
  // With no shape sequence to send, the shape is expressed through the curses visibility level
  // instead: 1 for the underline, 2 for the half block.
  EXPECT_EQ(CursorShapeSequence(C::kVisibilityOnly, S::kHalfBlock), "");
  EXPECT_EQ(CursorVisibility(C::kVisibilityOnly, S::kUnderline), 1);
  EXPECT_EQ(CursorVisibility(C::kVisibilityOnly, S::kHalfBlock), 2);
  // The level stays at 1 here because the escape sequence already carries the shape.
  EXPECT_EQ(CursorVisibility(C::kDecscusr, S::kHalfBlock), 1);
}

TEST(ModeStringsTest, WhatIsSetUpIsHandedBack) {
  const TerminalTraits xterm{CursorControl::kDecscusr, true, true};
  const TerminalTraits console{CursorControl::kLinuxConsole, true, false};
  const TerminalTraits screen{CursorControl::kVisibilityOnly, true, false};
  // metaSendsEscape is saved before it is switched on, and restored as it
  // was, never switched off.
  EXPECT_EQ(StartModes(xterm), "\x1b[?1036s\x1b[?1036h");
  // The cursor goes back to the terminal's default shape first, then the saved mode 1036 is
  // restored.
  EXPECT_EQ(EndModes(xterm), "\x1b[0 q\x1b[?1036r");
  EXPECT_EQ(StartModes(console), "");
  EXPECT_EQ(EndModes(console), "\x1b[?0c");
  EXPECT_EQ(StartModes(screen), "");
  // A terminal with neither a shape sequence nor metaSendsEscape is sent nothing, at the start or
  // at the end.
  EXPECT_EQ(EndModes(screen), "");
}

TEST(ModeStringsTest, EmergencyResetLeavesTheAlternateScreenLast) {
  const TerminalTraits xterm{CursorControl::kDecscusr, true, true};
  // The capabilities are passed as attribute reset, normal cursor and leaving the alternate
  // screen; the EndModes string goes in just before the last of them.
  EXPECT_EQ(EmergencyReset(xterm, "\x1b(B\x1b[m", "\x1b[?12l\x1b[?25h", "\x1b[?1049l"),
            "\x1b(B\x1b[m\x1b[?12l\x1b[?25h\x1b[0 q\x1b[?1036r\x1b[?1049l");
  const TerminalTraits console{CursorControl::kLinuxConsole, true, false};
  // The console's cursor capability already ends in the same reset that EndModes adds. The parts
  // are simply joined, so it appears twice, and the empty last capability adds nothing.
  EXPECT_EQ(EmergencyReset(console, "\x1b[m", "\x1b[?25h\x1b[?0c", ""),
            "\x1b[m\x1b[?25h\x1b[?0c\x1b[?0c");
}

TEST(ModeStringsTest, PaddingIsTakenOut) {
  // Terminfo writes delays as $<digits>, optionally with * or / before the bracket. They are
  // instructions for tputs, so a string written directly would show them as text. Anything that
  // does not fully match stays: $<x> has no number, and $<1.5 has no closing bracket.
  const struct {
    const char* capability;
    const char* sent;
  } cases[] = {
      {"\x1b[1;1H$<5>", "\x1b[1;1H"},            // vt100's cup
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},     // vt100's clear
      {"$<2*/>\x1b[K", "\x1b[K"},                // proportional, mandatory
      {"\x1b[2;3H", "\x1b[2;3H"},                // none
      {"$5 and $<x> stay", "$5 and $<x> stay"},  // not delays
      {"\x1b[K$<1.5", "\x1b[K$<1.5"},            // unterminated
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capability);
    EXPECT_EQ(WithoutPadding(c.capability), c.sent);
  }
}

}  // namespace
}  // namespace keylex
