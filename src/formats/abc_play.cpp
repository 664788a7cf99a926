#include "formats/abc_play.h"

#include <algorithm>
#include <bit>
#include <string>

#include "formats/failure.h"

namespace formats::abc {

namespace {

using Kind = Written::Kind;

constexpr int PlainPasses = 2;

// For each `:|`, the passes of its section: two, or the highest ending
// number among the endings between the `|:` on either side of it.
std::vector<int> passesOf(const std::vector<Written>& voice)
{
    std::vector<int> passes(voice.size(), PlainPasses);
    size_t from = 0;
    for (size_t i = 0; i <= voice.size(); ++i) {
        if (i < voice.size() && voice[i].kind != Kind::RepeatStart && voice[i].kind != Kind::Part)
            continue;
        int most = PlainPasses;
        for (size_t j = from; j < i; ++j)
            if (voice[j].kind == Kind::Ending)
                most = std::max(most, int(std::bit_width(voice[j].value)) - 1);
        for (size_t j = from; j < i; ++j)
            if (voice[j].kind == Kind::RepeatEnd)
                passes[j] = most;
        from = i + 1;
    }
    return passes;
}

class Player {
public:
    Player(size_t mostNotes, size_t& notesSoFar, size_t written) : mostNotes(mostNotes), notesSoFar(notesSoFar)
    {
        out.notes.reserve(written);  // a note a thing written, but for repeats
    }

    void take(const Written& w)
    {
        switch (w.kind) {
        case Kind::Note: note(w); break;
        case Kind::Grace: graces.push_back(&w); break;
        case Kind::Rest:
            graces.clear();
            closeTies(false);
            now += w.advance;
            break;
        case Kind::Tempo: out.tempos.push_back({now, w.value}); break;
        case Kind::Bar:
            if (overlaidFrom >= 0) {
                now = overlaidFrom;
                overlaidFrom = -1;
            }
            barStart = now;
            break;
        case Kind::Overlay:
            if (overlaidFrom < 0)
                overlaidFrom = now;
            now = barStart;
            break;
        default: break;
        }
        out.end = std::max(out.end, now);
    }

    Played result()
    {
        closeTies(false);
        return std::move(out);
    }

private:
    size_t mostNotes;
    size_t& notesSoFar;
    Played out;
    double now = 0, barStart = 0, overlaidFrom = -1;
    std::vector<const Written*> graces;
    bool inChord = false;
    double shift = 0;  // the chord's start after its grace notes
    struct Tie {
        int key;
        size_t note;  // in out.notes
    };
    std::vector<Tie> held;  // tied from the chord before, into this one
    std::vector<Tie> tied;  // tied from this chord on

    void count()
    {
        if (++notesSoFar > mostNotes)
            tooMany();
    }

    // Apart from count, which is left small enough to inline.
    [[noreturn]] void tooMany() const
    {
        throw Failure("the tune plays more than " + std::to_string(mostNotes) + " notes");
    }

    // Ties not taken up by the chord that followed end with what they held;
    // those of this chord go on into the next when `onward`.
    void closeTies(bool onward)
    {
        if (onward)
            held.swap(tied);
        else
            held.clear();
        tied.clear();
    }

    void note(const Written& w)
    {
        if (!inChord) {
            shift = 0;
            double total = 0;
            for (const Written* g : graces)
                total += g->length;
            bool room = total < w.advance;
            double at = now;
            for (const Written* g : graces) {
                count();
                double length = room ? g->length : 0;
                out.notes.push_back({at, at + length, g->key});
                at += length;
            }
            if (room)
                shift = total;
            graces.clear();
        }
        double start = now + shift, end = std::max(now + w.length, start);  // the grace notes take its start
        auto from = std::find_if(held.begin(), held.end(), [&](const Tie& t) { return t.key == w.key; });
        size_t index;
        if (from != held.end()) {
            index = from->note;
            out.notes[index].end = end;
            held.erase(from);  // a chord's second note of the key is struck anew
        } else {
            count();
            index = out.notes.size();
            Sounded& note = out.notes.emplace_back();  // filled in place, a field at a time
            note.start = start;
            note.end = end;
            note.key = w.key;
        }
        if (w.tie)
            tied.push_back({w.key, index});
        inChord = w.chordNext;
        if (!inChord) {
            closeTies(true);
            now += w.advance;
        }
    }
};

}  // namespace

namespace {

// The written things from begin to end as played: each section again at its
// `:|` until its passes are done, the endings of other passes skipped.
void unfold(const std::vector<Written>& voice, const std::vector<int>& passes, size_t begin, size_t end, Player& player)
{
    size_t sectionStart = begin;
    int pass = 1, endingPass = 1;  // the pass an ending is tested against: just after a section, its last
    bool skipping = false;
    for (size_t i = begin; i < end; ++i) {
        const Written& w = voice[i];
        switch (w.kind) {
        case Kind::RepeatStart:
            sectionStart = i + 1;
            pass = endingPass = 1;
            skipping = false;
            break;
        case Kind::RepeatEnd:
            if (skipping) {
                skipping = false;
            } else if (pass < passes[i]) {
                endingPass = ++pass;
                i = sectionStart - 1;  // wraps at 0: the loop's step brings it to the section's start
            } else {
                sectionStart = i + 1;
                endingPass = pass;
                pass = 1;
            }
            break;
        case Kind::Ending:
            if (w.value & 2)  // a first ending opens a section's endings
                endingPass = pass;
            skipping = !(w.value >> endingPass & 1);
            break;
        case Kind::Part: break;
        default:
            if (!skipping)
                player.take(w);
        }
    }
}

}  // namespace

Played play(const std::vector<Written>& voice, std::string_view partOrder, size_t mostNotes, size_t& notesSoFar)
{
    std::vector<int> passes = passesOf(voice);
    Player player(mostNotes, notesSoFar, voice.size());
    if (partOrder.empty()) {
        unfold(voice, passes, 0, voice.size(), player);
        return player.result();
    }
    // What stands before the first part, then the parts in the order asked
    // for, each from its first P: to the next.
    std::vector<size_t> starts;
    for (size_t i = 0; i < voice.size(); ++i)
        if (voice[i].kind == Kind::Part)
            starts.push_back(i);
    unfold(voice, passes, 0, starts.empty() ? voice.size() : starts.front(), player);
    for (char part : partOrder)
        for (size_t k = 0; k < starts.size(); ++k)
            if (voice[starts[k]].value == uint32_t(part)) {
                unfold(voice, passes, starts[k] + 1, k + 1 < starts.size() ? starts[k + 1] : voice.size(), player);
                break;
            }
    return player.result();
}

}  // namespace formats::abc
