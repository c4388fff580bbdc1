// The page's test hosts: what the phone's host activity is to the game
// (engine/backend/web/js_host.h), written in the page, for scripted runs.
// The family hosts ("desktop", "demo") are the desktop's, in C++
// (host/family/family_host.h), with the family layer's cards drawn on the
// canvas: they are not here.
//
// makeHost(variant, scale, scaleAfter, methods, env) returns the host of that
// name; `methods` is the game's table of host methods, "name sig" a line:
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

  // The host activity's methods and their signatures, from the game's own
  // table (bridge/host_methods.def): "name sig" lines.
  function signatures(rows) {
    const table = {};
    for (const line of String(rows || '').split('\n')) {
      const [name, sig] = line.split(' ');
      if (name && sig) table[name] = sig;
    }
    return table;
  }

  // A host that records each call; `answer(method, sig)` gives the value.
  class RecordingHost {
    constructor(env, methods) {
      this.env = env;
      this.signatures = signatures(methods);
    }
    record(method, sig) {
      this.env.trace('host', [['method', 's', method], ['sig', 's', sig]]);
    }
  }

  class ScriptedHost extends RecordingHost {
    constructor(env, methods, scale, after) {
      super(env, methods);
      this.scale = scale;
      this.after = after;
      this.scaleCalls = 0;
    }
    call(method, sig) {
      if (this.signatures[method] !== sig) return undefined;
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
      if (this.signatures[method] !== sig) return undefined;
      this.record(method, sig);
      throw new Error('host method ' + method + ' failed on purpose');
    }
  }

  function makeHost(variant, scale, scaleAfter, methods, env) {
    switch (variant) {
      case 'scripted':
        return new ScriptedHost(env, methods, scale, scaleAfter);
      case 'throwing':
        return new ThrowingHost(env, methods);
      case 'empty':
        return {call: () => undefined};
      default:
        return null;
    }
  }

  window.TovimoHost = {makeHost};
})();
