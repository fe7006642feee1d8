// SPDX-License-Identifier: MIT
#pragma once

// Each prints its figures and conditions and returns whether the goal was met.
bool runSweepRhythm(int seconds);
bool runUiStall();
bool runIdleCost(int seconds);
bool runTuning();
bool runResponseRate();
