// Carries the session machine's effects out: on the queue store (its list), the element driver and
// the gap countdown. The one place where the machine's wishes touch the world.
import type { QueueStore } from "../library/queue-store";
import type { ElementDriver } from "./element/element-driver";
import type { GapCountdown } from "./countdown/gap-countdown";
import type { SessionEffect, SessionEvent } from "./session/session-snapshot";

export interface EffectRunnerParts {
  store: QueueStore;
  driver: ElementDriver;
  countdown: GapCountdown;
  send(event: SessionEvent): Promise<void>;
}

export function createEffectRunner(parts: EffectRunnerParts) {
  const { store, driver, countdown, send } = parts;
  return function carryOut(effect: SessionEffect): Promise<void> | void {
    switch (effect.type) {
      case "queue":
        return store.setQueue(effect.tracks, effect.name);
      case "load":
        return driver.load(effect.track, effect.reuse);
      case "preload":
        return driver.preload(effect.track);
      case "play":
        return driver.play(effect.track, effect.watch, effect.failureText).then((taken) => {
          if (taken && effect.startsSession) return send({ type: "startAccepted" });
        });
      case "pause":
        return driver.pause();
      case "seek":
        return driver.seek(effect.seconds, effect.current);
      case "toStartPoint":
        return driver.toStartPoint();
      case "unload":
        return driver.unload();
      case "countdown":
        // A start still waiting for its answer belongs to the play that just ended.
        driver.forgetPlay();
        return countdown.start(effect.seconds, effect.startedAt);
      case "cancelCountdown":
        return countdown.cancel();
      case "holdCountdown":
        return countdown.hold();
      case "prepareBeeps":
        return countdown.prepareBeeps();
      case "fade":
        return driver.fade(effect.ms);
      case "fadeReset":
        return driver.fadeReset();
    }
  };
}
