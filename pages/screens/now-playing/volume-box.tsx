import { usePlayer } from "../app/app-context";
import { volumeAt } from "./seek-strip";
import { applyVolumeBox } from "./volume";

export function VolumeBox() {
  const { engine } = usePlayer();
  const { volume, muted } = engine.state;
  const shown = muted.value ? 0 : volume.value;
  return (
    <div
      class="volume-box"
      data-volume-box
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
