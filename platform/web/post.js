// The page unpacks the content into the game's file system and the tests read saves from it by
// this name, which the minifier would otherwise shorten.
window['FS'] = FS;
