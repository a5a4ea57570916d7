#pragma once
// The frame rate the rules are written for: every speed, timer and age is an
// amount per frame at this rate, and Delta is this rate over the measured one.
// It is also the rate asked of the display, and the pace where the display's
// own rate is unknown.
constexpr int kRuleFrameRate = 85;
