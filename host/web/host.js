// The page's test hosts: what the phone's host activity is to the game
// (engine/backend/web/js_host.h), written in the page, for scripted runs.
// The family hosts ("desktop", "demo") are the desktop's, in C++
// (host/family/family_host.h), with the family layer's cards drawn on the
// canvas: they are not here.
//
// makeHost(variant, scale, scaleAfter, env) returns the host of that name:
// - "scripted" (the default of a scripted run): every method of the phone's
//   host, each one recording itself; getScaleLevel answers 1.0 for its first
//   `scaleAfter` calls, then `scale`.
// - "empty": no methods at all; the game skips every call.
// - "throwing": every method records itself, then fails.
// - anything else: no host (null).
// Every recording host writes a "host" event (method, sig) before it
// answers, as the native and Java hosts do.
//
// env: {trace(kind, fields)}.
(function () {
  'use strict';

  // The host activity's methods and their signatures.
  const VOID_METHODS = ['isDataConnection', 'Game_1_clicked', 'Game_2_clicked', 'Game_3_clicked',
    'Game_4_clicked', 'Game_5_clicked', 'hideAd', 'showAd', 'showFullAd', 'setHintEnable',
    'callRewardedVideo', 'Prealod_fullad', 'shareApp', 'rateUs', 'moreGames', 'game_desc',
    'playphone_showLederBoard', 'playphone_submitscore', 'extiDialog', 'showChartboost_FULLAD',
    'showChartboost_MOREAPP', 'showChartboost_VIDEOADD', 'Adcolony_V4V_Video', 'APPNEXT_VIDEO_AD',
    'AppLovin_FullAd', 'viewBoard', 'displayVideoAds', 'showLeaderBoard', 'shareTwitter', 'shareFb',
    'isSignedIn', 'gameServicesSignIn', 'gameServicesSignOut', 'unlockAchievement',
    'incrementAchievement', 'showAchievements', 'showLeaderboard'];
  const SIGNATURES = {getScaleLevel: '()F', Submit_Score: '(J)V'};
  for (const m of VOID_METHODS) SIGNATURES[m] = '()V';

  // A host that records each call; `answer(method, sig)` gives the value.
  class RecordingHost {
    constructor(env) {
      this.env = env;
    }
    record(method, sig) {
      this.env.trace('host', [['method', 's', method], ['sig', 's', sig]]);
    }
  }

  class ScriptedHost extends RecordingHost {
    constructor(env, scale, after) {
      super(env);
      this.scale = scale;
      this.after = after;
      this.scaleCalls = 0;
    }
    call(method, sig) {
      if (SIGNATURES[method] !== sig) return undefined;
      this.record(method, sig);
      if (method === 'getScaleLevel') {
        this.scaleCalls++;
        return this.scaleCalls <= this.after ? 1.0 : this.scale;
      }
      return 0;
    }
  }

  class ThrowingHost extends RecordingHost {
    call(method, sig) {
      if (SIGNATURES[method] !== sig) return undefined;
      this.record(method, sig);
      throw new Error('host method ' + method + ' failed on purpose');
    }
  }

  function makeHost(variant, scale, scaleAfter, env) {
    switch (variant) {
      case 'scripted':
        return new ScriptedHost(env, scale, scaleAfter);
      case 'throwing':
        return new ThrowingHost(env);
      case 'empty':
        return {call: () => undefined};
      default:
        return null;
    }
  }

  window.TovimoHost = {makeHost};
})();
