/* The plug-in contract: the exported entry table and the context record.
 *
 * A plug-in library exports exactly two data symbols and no functions:
 *   const InfoEntry Info[]   the entries, numbered from 0 in array order
 *   int32_t         Total    0 until the library's load-time routine runs, then the entry count
 * A host MUST take the entry count from Total and never read past Info[Total - 1].
 *
 * Every entry point and callback receives the address of a host-owned context record of at
 * least PLUGIN_RECORD_SIZE bytes. Fields are addressed by fixed byte offsets; the layout below is
 * locked at compile time. No library touches a byte at or beyond PLUGIN_RECORD_SIZE.
 *
 * Calling order a host MUST keep (libraries rely on every step):
 *   1. clear the callback slots, call the entry's select once;
 *   2. per pixel: write z, c, the parameters, maxiter, bailOut = 0; formula start, coloring start;
 *   3. per iteration: formula iterate, store the zero-based index in `iteration`, coloring
 *      iterate; stop on the host's escape test, on maxiter, or when bailOut became 1;
 *   4. store the iteration count in `iteration`, call the final-colour callback if its slot is
 *      not null, read the results;
 *   5. when done with an entry that registered a release callback, call it once.
 *
 * Rationale for the 4-byte slot fields on 64-bit platforms: the offsets are fixed by 32-bit
 * hosts, so a wide address cannot be stored there. Natively a callback slot holds the signed
 * byte offset of the callback from the library's own Info array (0 = null), and a buffer field
 * holds a nonzero handle issued by the library (0 = null). See plugin_slots.h.
 */
#ifndef PLUGIN_CONTRACT_H
#define PLUGIN_CONTRACT_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define PLUGIN_CALL __cdecl
#else
#define PLUGIN_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void(PLUGIN_CALL *PluginEntryFn)(void *record);
typedef int(PLUGIN_CALL *PluginDialogFn)(void *record, void *owner);

/* One entry of Info: 20 bytes on a 32-bit platform, five pointer-width fields elsewhere.
 * All five fields are non-null in every entry. */
typedef struct InfoEntry {
    PluginEntryFn select;      /* once when the host takes the entry into use */
    PluginEntryFn start;       /* at the start of every orbit */
    PluginEntryFn iterate;     /* once per iteration */
    const char *name;          /* NUL-terminated 8-bit text, trailing blanks are part of it */
    const char *description;   /* NUL-terminated 8-bit text, CR LF line breaks */
} InfoEntry;

/* A callback slot or buffer field: a plain address on 32-bit platforms, an offset from Info
 * (slots) or a library-issued handle (buffers) on 64-bit ones; 0 is null either way. */
typedef uint32_t PluginWord;

#define PLUGIN_RECORD_SIZE 600
#define PLUGIN_CONTRACT_STAMP 103

/* Bytes 176..463: the coloring entry's private accumulators. Each library overlays its own
 * layout; the fields below are the ones several parties know by name. */
typedef struct WorkAreaNamed {
    uint8_t unused176[312 - 176];
    double ztmp;                 /* 312 coloring iterate: the entry's per-iteration test quantity */
    uint8_t unused320[392 - 320];
    int32_t allocatedFlag;       /* 392 stalkbubbles select (0), start (1) */
    int32_t allocatedCount;      /* 396 stalkbubbles start: maxiter the buffers were sized for */
    PluginWord pXTemp;           /* 400 stalkbubbles: history buffer handle/address */
    PluginWord pYTemp;           /* 404 */
    PluginWord pXTemp_0;         /* 408 */
    PluginWord pYTemp_0;         /* 412 */
    uint8_t unused416[444 - 416];
    int32_t juliaFlag;           /* 444 host: 0 = the formula start supplies the starting z; read by
                                    newtonforms start, so the formula start runs first */
    uint8_t unused448[464 - 448];
} WorkAreaNamed;

typedef union WorkArea {
    uint8_t bytes[464 - 176];
    WorkAreaNamed named;
} WorkArea;

/* Full layout (every library but stalkdim). "host" = the host writes it before the call that
 * reads it. */
typedef struct ContextRecord {
    double zx;                   /*   0 host start; formula start (some), iterate (every step) */
    double zy;                   /*   8 as zx; four-component libraries: length of the rest */
    double cx;                   /*  16 host; newtonforms start of two entries replaces it */
    double cy;                   /*  24 as cx */
    double hostPair[2];          /*  32 host: per-pixel pair read by one orbittraps start */
    double zn1;                  /*  48 four-component formula start/iterate: second orbit value */
    double zn2;                  /*  56 */
    double hostPointX;           /*  64 host: position of the current pixel in the plane */
    double hostPointY;           /*  72 */
    double derivativeOffset;     /*  80 host: added by the Halley steps */
    uint8_t unused88[8];         /*  88 used by no library */
    double modeCode;             /*  96 dialogs (packed combo choices); Halley formulas write 1.0 */
    double z4[4];                /* 104 four-component z (x, y, z, w); start copies zx, zy to x, y */
    double c3;                   /* 136 host: third component of c */
    double c4;                   /* 144 host: fourth component of c */
    double zn3;                  /* 152 four-component formula start/iterate */
    double zn4;                  /* 160 */
    int32_t algebraSelector;     /* 168 host: 2 quaternion, 4 alternate, other default algebra */
    uint8_t unused172[4];        /* 172 used by no library */
    WorkArea work;               /* 176 coloring start/iterate/callbacks; the host preserves it
                                    between start and the final-colour callback */
    double bailout;              /* 464 host: escape threshold on |z|^2 */
    double param3;               /* 472 dialogs: third real parameter ("Converge", "Near") */
    double width;                /* 480 dialogs or host: first real parameter */
    double param2;               /* 488 dialogs: second real parameter */
    double colorMean;            /* 496 coloring start / final-colour callback: combined result */
    double magnify;              /* 504 dialogs or host */
    uint8_t unused512[8];        /* 512 used by no library */
    double color1;               /* 520 coloring: first result */
    double color2;               /* 528 coloring: second result */
    double color3;               /* 536 coloring: third result */
    uint8_t unused544[16];       /* 544 used by no library */
    PluginWord releaseSlot;      /* 560 stalkbubbles select: release callback */
    PluginWord dialogSlot;       /* 564 select of the dialog libraries: dialog callback */
    int32_t contractVersion;     /* 568 select of seven libraries: PLUGIN_CONTRACT_STAMP */
    int32_t iteration;           /* 572 host: zero-based index during iterate (< maxiter), the
                                    count after the orbit; reliefcolor's final callback rewrites */
    int32_t maxiter;             /* 576 host: iteration limit */
    int32_t bailOut;             /* 580 host 0 before each orbit; coloring iterate 1 = stop */
    uint8_t unused584[4];        /* 584 used by no library */
    int32_t intParam;            /* 588 dialogs: Skip (orbittraps) or Frequency (shapetraps) */
    PluginWord finalSlot;        /* 592 coloring select: final-colour callback, may be null */
    uint8_t unused596[4];        /* 596 used by no library */
} ContextRecord;

/* Compact layout (stalkdim only): the same kinds of values at other offsets. There are no
 * dialog, release, stamp, bail-out or skip fields. */
typedef struct CompactRecord {
    double zx;                   /*   0 as in the full layout */
    double zy;                   /*   8 */
    double cx;                   /*  16 */
    double cy;                   /*  24 */
    uint8_t unused32[232 - 32];
    double color1;               /* 232 coloring: first result */
    double color2;               /* 240 coloring: second result */
    double color3;               /* 248 coloring start clears it */
    double lastHit[3];           /* 256 start clears; 256, 264 take zx, zy at the last hit */
    double xtest;                /* 280 test values of the current iteration */
    double ytest;                /* 288 */
    double ztmp;                 /* 296 */
    uint8_t unused304[320 - 304];
    int32_t lastHitX;            /* 320 iteration of the last hit in x */
    int32_t lastHitY;            /* 324 in y */
    int32_t lastHitCleared;      /* 328 start clears it */
    uint8_t unused332[352 - 332];
    double extremes[4];          /* 352 max zx, min zx, max zy, min zy; start 10, -10, 10, -10 */
    uint8_t unused384[400 - 384];
    double width;                /* 400 host: stalk width */
    double colorMean;            /* 408 coloring: combined result */
    double magnify;              /* 416 host: multiplier of the colour values */
    uint8_t unused424[432 - 424];
    int32_t iteration;           /* 432 host: as in the full layout */
    int32_t maxiter;             /* 436 host */
    uint8_t unused440[4];
    int32_t juliaFlag;           /* 444 host: read by newtonforms, not by stalkdim */
    PluginWord finalSlot;        /* 448 coloring select: final-colour callback */
    uint8_t unused452[PLUGIN_RECORD_SIZE - 452];
} CompactRecord;

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#define PLUGIN_STATIC_ASSERT static_assert
#else
#define PLUGIN_STATIC_ASSERT _Static_assert
#endif

#define PLUGIN_AT(type, field, off) PLUGIN_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " must sit at " #off)
#define PLUGIN_WORK_AT(field, off) PLUGIN_STATIC_ASSERT(176 + offsetof(WorkAreaNamed, field) == (off), "work." #field " must sit at " #off)

PLUGIN_STATIC_ASSERT(sizeof(InfoEntry) == 5 * sizeof(void *), "InfoEntry is five address-width fields");
PLUGIN_STATIC_ASSERT(sizeof(void *) != 4 || sizeof(InfoEntry) == 20, "InfoEntry is 20 bytes on 32-bit platforms");
PLUGIN_STATIC_ASSERT(sizeof(ContextRecord) == PLUGIN_RECORD_SIZE, "full record is 600 bytes");
PLUGIN_STATIC_ASSERT(sizeof(CompactRecord) == PLUGIN_RECORD_SIZE, "compact record is 600 bytes");
PLUGIN_STATIC_ASSERT(sizeof(WorkArea) == 464 - 176, "work area spans 176..463");

PLUGIN_AT(ContextRecord, zx, 0);
PLUGIN_AT(ContextRecord, zy, 8);
PLUGIN_AT(ContextRecord, cx, 16);
PLUGIN_AT(ContextRecord, cy, 24);
PLUGIN_AT(ContextRecord, hostPair, 32);
PLUGIN_AT(ContextRecord, zn1, 48);
PLUGIN_AT(ContextRecord, zn2, 56);
PLUGIN_AT(ContextRecord, hostPointX, 64);
PLUGIN_AT(ContextRecord, hostPointY, 72);
PLUGIN_AT(ContextRecord, derivativeOffset, 80);
PLUGIN_AT(ContextRecord, unused88, 88);
PLUGIN_AT(ContextRecord, modeCode, 96);
PLUGIN_AT(ContextRecord, z4, 104);
PLUGIN_AT(ContextRecord, c3, 136);
PLUGIN_AT(ContextRecord, c4, 144);
PLUGIN_AT(ContextRecord, zn3, 152);
PLUGIN_AT(ContextRecord, zn4, 160);
PLUGIN_AT(ContextRecord, algebraSelector, 168);
PLUGIN_AT(ContextRecord, unused172, 172);
PLUGIN_AT(ContextRecord, work, 176);
PLUGIN_WORK_AT(ztmp, 312);
PLUGIN_WORK_AT(allocatedFlag, 392);
PLUGIN_WORK_AT(allocatedCount, 396);
PLUGIN_WORK_AT(pXTemp, 400);
PLUGIN_WORK_AT(pYTemp, 404);
PLUGIN_WORK_AT(pXTemp_0, 408);
PLUGIN_WORK_AT(pYTemp_0, 412);
PLUGIN_WORK_AT(juliaFlag, 444);
PLUGIN_AT(ContextRecord, bailout, 464);
PLUGIN_AT(ContextRecord, param3, 472);
PLUGIN_AT(ContextRecord, width, 480);
PLUGIN_AT(ContextRecord, param2, 488);
PLUGIN_AT(ContextRecord, colorMean, 496);
PLUGIN_AT(ContextRecord, magnify, 504);
PLUGIN_AT(ContextRecord, unused512, 512);
PLUGIN_AT(ContextRecord, color1, 520);
PLUGIN_AT(ContextRecord, color2, 528);
PLUGIN_AT(ContextRecord, color3, 536);
PLUGIN_AT(ContextRecord, unused544, 544);
PLUGIN_AT(ContextRecord, releaseSlot, 560);
PLUGIN_AT(ContextRecord, dialogSlot, 564);
PLUGIN_AT(ContextRecord, contractVersion, 568);
PLUGIN_AT(ContextRecord, iteration, 572);
PLUGIN_AT(ContextRecord, maxiter, 576);
PLUGIN_AT(ContextRecord, bailOut, 580);
PLUGIN_AT(ContextRecord, unused584, 584);
PLUGIN_AT(ContextRecord, intParam, 588);
PLUGIN_AT(ContextRecord, finalSlot, 592);
PLUGIN_AT(ContextRecord, unused596, 596);

PLUGIN_AT(CompactRecord, zx, 0);
PLUGIN_AT(CompactRecord, zy, 8);
PLUGIN_AT(CompactRecord, cx, 16);
PLUGIN_AT(CompactRecord, cy, 24);
PLUGIN_AT(CompactRecord, color1, 232);
PLUGIN_AT(CompactRecord, color2, 240);
PLUGIN_AT(CompactRecord, color3, 248);
PLUGIN_AT(CompactRecord, lastHit, 256);
PLUGIN_AT(CompactRecord, xtest, 280);
PLUGIN_AT(CompactRecord, ytest, 288);
PLUGIN_AT(CompactRecord, ztmp, 296);
PLUGIN_AT(CompactRecord, lastHitX, 320);
PLUGIN_AT(CompactRecord, lastHitY, 324);
PLUGIN_AT(CompactRecord, lastHitCleared, 328);
PLUGIN_AT(CompactRecord, extremes, 352);
PLUGIN_AT(CompactRecord, width, 400);
PLUGIN_AT(CompactRecord, colorMean, 408);
PLUGIN_AT(CompactRecord, magnify, 416);
PLUGIN_AT(CompactRecord, iteration, 432);
PLUGIN_AT(CompactRecord, maxiter, 436);
PLUGIN_AT(CompactRecord, juliaFlag, 444);
PLUGIN_AT(CompactRecord, finalSlot, 448);

#endif
