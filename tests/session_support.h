// A whole session of the viewer from its title screen on the headless host,
// in a directory of its own, with nothing loaded at the start and all of it
// released at the end. Keys come a second apart, as a person types: a pop-up
// discards what was typed before its bell ended.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "shell/notemain.h"
#include "support.h"

class ShellSession : public MachineTest {
protected:
    ScratchDirectory scratch;
    std::filesystem::path dir = scratch.path();
    int64_t typedAt = 0;

    void SetUp() override
    {
        MachineTest::SetUp();
        releaseMusic();
        noteFileName.clear();
        setupScreen();
        typedAt = startUs;
    }
    void TearDown() override
    {
        releaseMusic();
        cleanUp();
        MachineTest::TearDown();
    }
    void press(uint8_t ch, uint8_t scan) { machine.key(ch, scan, typedAt += 1'000'000); }
    // Each character as keyboard::typed types it, a second apart.
    void type(std::string_view text)
    {
        for (char c : text)
            machine.type({&c, 1}, typedAt += 1'000'000);
    }
};
