#pragma once

#include "Lanes.h"
#include "VectorClones.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace DSP
{
// In a clean master a follower hears the signal's crests rather than its
// samples: each crest, interpolated between the samples around it, is held
// until the next. Samples miss a steady tone's crest by a share that beats
// with the rate, and the dips between crests span a number of samples that
// beats too; a follower of the samples turns both beats into sidebands. A
// crest is held at most maxCrestHold samples, so that a follower still falls
// in silence.
struct CrestHold
{
    float before = 0, last = 0; // the input two samples back and one
    float crest = 0;
    int sinceCrest = 0;
    int maxCrestHold = 0;

    float next (float input) noexcept
    {
        const auto found = foundAt (before, last, input);
        before = last;
        last = input;
        return hold (found);
    }

    // The first half of next over a block: what each sample's predecessor
    // is (foundAt), four samples at a time, into `found`, which must not be
    // `control`. CrestHoldLanes holds the crests.
    VELMORA_AVX2_CLONES
    void findCrests (const float* control, float* found, int frames) noexcept
    {
        for (int i = 0; i < std::min (frames, 2); ++i)
            found[i] = foundAt (i == 0 ? before : last, i == 0 ? last : control[0], control[i]);
        if (frames > 2)
            inFours (frames - 2, [&] (int j, auto load, auto store)
                     { store (found + 2 + j, foundAt (load (control + j), load (control + j + 1), load (control + j + 2))); });
        if (frames >= 2)
        {
            before = control[frames - 2];
            last = control[frames - 1];
        }
        else if (frames == 1)
        {
            before = last;
            last = control[0];
        }
    }

    // What the sample before `input` is: a crest, given as its (positive)
    // value, or none, given as minus the size of `input`. The neighbours are
    // seen from the sample's side of zero: above a sixth of the rate they may
    // lie on the other side.
    static float foundAt (float before, float last, float input) noexcept
    {
        const auto peak = std::abs (last), incoming = std::abs (input);
        const auto a = last < 0 ? -before : before, c = last < 0 ? -input : input;
        return peak >= std::abs (before) && peak >= incoming && a + c < peak + peak ? crestThrough (a, peak, c) : -incoming;
    }

    // foundAt lane by lane, with the same arithmetic.
    static FloatLanes foundAt (FloatLanes before, FloatLanes last, FloatLanes input) noexcept
    {
        const auto sign = (IntLanes) last & (int) 0x80000000;
        const auto peak = magnitudeOf (last), incoming = magnitudeOf (input);
        const auto a = (FloatLanes) ((IntLanes) before ^ sign), c = (FloatLanes) ((IntLanes) input ^ sign);
        const auto sum = a + c, slope = c - a, opposite = peak + peak + sum;
        const FloatLanes one { 1.0f, 1.0f, 1.0f, 1.0f };
        const auto root = (FloatLanes) _mm_sqrt_ps ((__m128) (one + slope * slope / ((peak + peak - sum) * opposite)));
        const auto crest = opposite > 0.0f ? peak * root : peak;
        const auto isCrest = (peak >= magnitudeOf (before)) & (peak >= incoming) & (sum < peak + peak);
        return isCrest ? crest : -incoming;
    }

    // The crest through three samples of a peak, b the largest in size and
    // positive, a and c signed alike: of the sinusoid through them, exact for
    // a steady tone. Its arithmetic stays exact where the samples lie close
    // (c − a is never more than 2b − a − c), and with neither neighbour
    // larger than b it is never more than √2 b, whatever the signal.
    static float crestThrough (float a, float b, float c) noexcept
    {
        const auto sum = a + c, slope = c - a, opposite = b + b + sum;
        // At half the rate the samples are the crests.
        return opposite > 0.0f ? b * std::sqrt (1.0f + slope * slope / ((b + b - sum) * opposite)) : b;
    }

    // The crest after one sample, as foundAt gave it. Its bits are compared
    // and chosen between as integers, without a branch: the sizes and crests
    // compared are never negative, so their bits compare as they do. A crest,
    // or the end of a hold, starts afresh from the sample's size (a crest's is
    // the crest); in between, the larger of the two is held.
    float hold (float found) noexcept
    {
        const auto bits = bitsOf (found);
        const auto notCrest = -(std::int32_t) (bits <= 0);
        sinceCrest = std::min (sinceCrest + 1, maxCrestHold + 1) & notCrest;
        const auto keep = notCrest & -(std::int32_t) (sinceCrest <= maxCrestHold);
        const auto held = std::max (bitsOf (crest) & keep, bits & 0x7fffffff);
        std::memcpy (&crest, &held, sizeof (crest));
        return crest;
    }

    static std::int32_t bitsOf (float x) noexcept
    {
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }
};

// Up to four crest holds stepped side by side, lane by lane as CrestHold::hold.
struct CrestHoldLanes
{
    IntLanes crest {}, since {}, longest {}, holding {};

    void take (size_t lane, const CrestHold& hold) noexcept
    {
        crest[lane] = CrestHold::bitsOf (hold.crest);
        since[lane] = hold.sinceCrest;
        longest[lane] = hold.maxCrestHold;
        holding[lane] = -1;
    }

    void give (size_t lane, CrestHold& hold) const noexcept
    {
        const auto bits = (std::int32_t) crest[lane];
        std::memcpy (&hold.crest, &bits, sizeof (hold.crest));
        hold.sinceCrest = since[lane];
    }

    // The crests after one sample, in the lanes that hold; the others' input as it is.
    FloatLanes next (FloatLanes found) noexcept
    {
        const auto bits = (IntLanes) found;
        const auto notCrest = bits <= 0;
        const auto counted = since + 1, most = longest + 1;
        since = (most < counted ? most : counted) & notCrest;
        const auto kept = crest & notCrest & (since <= longest), size = bits & 0x7fffffff;
        crest = kept < size ? size : kept;
        return (FloatLanes) (holding ? crest : bits);
    }
};
}
