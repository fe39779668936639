/** @externs */
// The game's script is minified with its property names shortened. These names are shared with
// what the minifier never sees (the page, its tests, the browser), so they keep their spelling:
// scripts/web.sh refuses a build whose page or tests use a Module.* or mg* name missing here.

/** @suppress {duplicate} */
var Module;

// The page's and the tests' handles on the game's file system (platform/web/post.js), and the
// file nodes the page fills with the fetched bytes.
Object.prototype.create;
Object.prototype.createPath;
Object.prototype.mkdir;
Object.prototype.mount;
Object.prototype.readFile;
Object.prototype.readdir;
Object.prototype.syncfs;
Object.prototype.contents;
Object.prototype.usedBytes;
Object.prototype.encoding;

// What the page hands the script on Module.
Object.prototype.canvas;
Object.prototype.preRun;
Object.prototype.instantiateWasm;
Object.prototype.locateFile;
Object.prototype.setStatus;
Object.prototype.onAbort;

// The WebGL context emscripten draws with (the page's test checks it is the one the page made).
Object.prototype.ctx;

// The game's exports the page calls.
Object.prototype._mg_web_context_restored;
Object.prototype._mg_web_leaving;
Object.prototype._mg_web_upright;

// What the game and the page tell each other, and the tests read.
Object.prototype.mgAhead;
Object.prototype.mgAudio;
Object.prototype.mgAudioBuffers;
Object.prototype.mgAudioMaking;
Object.prototype.mgAudioNext;
Object.prototype.mgAudioVoices;
Object.prototype.mgBroken;
Object.prototype.mgClosed;
Object.prototype.mgContextLost;
Object.prototype.mgContextRestored;
Object.prototype.mgFirstFrame;
Object.prototype.mgFrames;
Object.prototype.mgGameIn;
Object.prototype.mgGameMs;
Object.prototype.mgGap;
Object.prototype.mgHeld;
Object.prototype.mgInFront;
Object.prototype.mgLoad;
Object.prototype.mgLose;
Object.prototype.mgName;
Object.prototype.mgPerf;
Object.prototype.mgRestIn;
Object.prototype.mgSaves;
Object.prototype.mgShown;
Object.prototype.mgSoundSteps;
Object.prototype.mgSounds;
Object.prototype.mgStarted;
Object.prototype.mgSteps;
Object.prototype.mgSyncAgain;
Object.prototype.mgSyncing;
Object.prototype.mgTouchEnd;
Object.prototype.mgTouchWatch;
Object.prototype.mgTouchWatched;
Object.prototype.mgTouches;
Object.prototype.mgWaiting;
Object.prototype.mgWebGL;
Object.prototype.count;
Object.prototype.totalMs;
Object.prototype.worstMs;
// The start-up's own steps, marked on the page's clock beside its files (pl13).
Object.prototype.mgMark;
