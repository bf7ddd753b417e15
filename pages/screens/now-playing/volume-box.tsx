import { usePlayer } from "../app/app-context";
import { volumeAt } from "./seek-strip";
import { applyVolumeBox } from "./volume";
import { sliderKey, VOLUME_KEY_STEP } from "../ui/slider-keys";

export function VolumeBox() {
  const { engine } = usePlayer();
  const { volume, muted } = engine.state;
  const shown = muted.value ? 0 : volume.value;
  return (
    <div
      class="volume-box"
      data-volume-box
      role="slider"
      tabIndex={0}
      aria-label="Volume"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={shown}
      onKeyDown={(event) => {
        if (event.altKey || event.ctrlKey || event.metaKey) return;
        const range = { min: 0, max: 100, step: VOLUME_KEY_STEP };
        const next = sliderKey(event.key, shown, range);
        if (next === null) return;
        event.preventDefault();
        event.stopPropagation();
        applyVolumeBox(engine, next);
      }}
      onMouseDown={(event) => {
        const box = event.currentTarget.getBoundingClientRect();
        const set = (x: number) => applyVolumeBox(engine, volumeAt(x, box));
        set(event.clientX);
        const move = (moved: MouseEvent) => set(moved.clientX);
        const up = () => {
          window.removeEventListener("mousemove", move);
          window.removeEventListener("mouseup", up);
        };
        window.addEventListener("mousemove", move);
        window.addEventListener("mouseup", up);
      }}
    >
      <span class="volume-fill" style={{ width: `${shown}%` }} />
      <span class="volume-label">{`${shown}%`}</span>
    </div>
  );
}
