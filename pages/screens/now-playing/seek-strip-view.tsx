// The two seek strips. A press seeks; the wide strip keeps seeking while the button is held.
import { usePlayer } from "../app/app-context";
import {
  compactBarFilled,
  compactBarHeights,
  compactPlayhead,
  compactSeekTarget,
  wideBarFilled,
  wideBarHeights,
  wideSeekTarget,
  waveformHeights,
  WIDE_BAR_COUNT,
  COMPACT_BAR_COUNT,
} from "./seek-strip";
import { useMemo } from "preact/hooks";
import { formatDuration } from "../../library/track";
import { clockFormat } from "../../playback/timing";
import type { PlaybackEngine } from "../../playback/engine";
import { SEEK_STEP_SECONDS, sliderKey } from "../ui/slider-keys";

const boxOf = (element: Element) => {
  const rect = element.getBoundingClientRect();
  return { left: rect.left, width: rect.width };
};

/** Follows the mouse until its button is released anywhere in the window. */
function followDrag(onMove: (x: number) => void): void {
  const move = (event: MouseEvent) => onMove(event.clientX);
  const up = () => {
    window.removeEventListener("mousemove", move);
    window.removeEventListener("mouseup", up);
  };
  window.addEventListener("mousemove", move);
  window.addEventListener("mouseup", up);
}

/** A strip as a slider for the keyboard: its name, range and keys (arrows by 5 s, Home). */
function seekSlider(engine: PlaybackEngine, hasTrack: boolean) {
  const { playbackPosition, trackDuration } = engine.state;
  const duration = trackDuration.value;
  return {
    role: "slider",
    tabIndex: hasTrack && duration > 0 ? 0 : -1,
    "aria-label": "Position in the routine",
    "aria-valuemin": 0,
    "aria-valuemax": Math.round(duration),
    "aria-valuenow": Math.round(playbackPosition.value),
    "aria-valuetext": clockFormat(playbackPosition.value),
    onKeyDown(event: KeyboardEvent) {
      if (event.altKey || event.ctrlKey || event.metaKey || trackDuration.value <= 0) return;
      const range = { min: 0, max: trackDuration.value, step: SEEK_STEP_SECONDS };
      const target = sliderKey(event.key, playbackPosition.value, range);
      if (target === null) return;
      // Left and Right here move the routine, not the session.
      event.preventDefault();
      event.stopPropagation();
      void engine.send({ type: "seek", seconds: target });
    },
  } as const;
}

/** The playhead at `at` percent of the strip. */
function Playhead({ at }: { at: number }) {
  return (
    <span class="seek-playhead-lane">
      <span class="seek-playhead" style={{ transform: `translateX(${at}%)` }} />
    </span>
  );
}

export function WideSeekStrip() {
  const { engine, timing, queueStore, analyser } = usePlayer();
  const { currentTrack } = queueStore;
  const track = currentTrack.value;
  const peaks = analyser.analysisOf(track)?.peaks;
  const measured = useMemo(() => waveformHeights(peaks, WIDE_BAR_COUNT), [peaks]);
  const plain = useMemo(() => wideBarHeights(track?.id ?? null), [track?.id]);
  const heights = measured ?? plain;
  const progress = timing.trackProgress.value;
  const { shownSecond, trackDuration } = engine.state;

  const seekAt = (x: number, strip: Element) => {
    const target = wideSeekTarget(x, boxOf(strip), trackDuration.value);
    if (target === null) return;
    void engine.send({ type: "seek", seconds: target });
  };

  return (
    <div class="wide-seek">
      <div
        class="seek-strip wide"
        data-seek-strip="wide"
        data-waveform={measured ? "measured" : "plain"}
        {...seekSlider(engine, track !== null)}
        onMouseDown={(event) => {
          const strip = event.currentTarget;
          seekAt(event.clientX, strip);
          if (currentTrack.value) followDrag((x) => seekAt(x, strip));
        }}
      >
        {heights.map((height, i) => (
          <span
            key={i}
            class={`seek-bar ${wideBarFilled(i, progress, track !== null) ? "is-filled" : ""} ${track ? "" : "is-idle"}`}
            style={{ height: `${height}%` }}
          />
        ))}
        {track && <Playhead at={Math.min(100, progress)} />}
      </div>
      <div class="seek-times">
        <span data-text="position">{track ? clockFormat(shownSecond.value) : "00:00"}</span>
        <span data-text="duration">
          {track && trackDuration.value > 0 ? formatDuration(trackDuration.value) : "--:--"}
        </span>
      </div>
    </div>
  );
}

export function CompactSeekStrip() {
  const { engine, timing, queueStore, analyser } = usePlayer();
  const peaks = analyser.analysisOf(queueStore.currentTrack.value)?.peaks;
  const measured = useMemo(() => waveformHeights(peaks, COMPACT_BAR_COUNT), [peaks]);
  const plain = useMemo(compactBarHeights, []);
  const heights = measured ?? plain;
  const progress = timing.trackProgress.value;
  const { shownSecond, trackDuration } = engine.state;
  return (
    <div class="compact-seek">
      <div
        class="seek-strip compact"
        data-seek-strip="compact"
        data-waveform={measured ? "measured" : "plain"}
        {...seekSlider(engine, queueStore.currentTrack.value !== null)}
        onMouseDown={(event) => {
          const target = compactSeekTarget(
            event.clientX,
            boxOf(event.currentTarget),
            trackDuration.value,
          );
          if (target !== null) void engine.send({ type: "seek", seconds: target });
        }}
      >
        {heights.map((height, i) => (
          <span
            key={i}
            class={`seek-bar ${compactBarFilled(i, progress) ? "is-filled" : ""}`}
            style={{ height: `${height}%` }}
          />
        ))}
        <Playhead at={compactPlayhead(progress)} />
      </div>
      <div class="seek-times small">
        <span>{formatDuration(shownSecond.value)}</span>
        <span>{trackDuration.value > 0 ? formatDuration(trackDuration.value) : "--:--"}</span>
      </div>
    </div>
  );
}
