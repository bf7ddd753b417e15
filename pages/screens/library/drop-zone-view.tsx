// One clickable drop zone with its hidden file picker.
import type { ComponentChildren } from "preact";
import { useRef, useState } from "preact/hooks";
import { PICKER_ACCEPT, type DropEventLike } from "../../library/import";
import { createZoneHighlight, takePickedFiles } from "./drop-zone";

interface DropZoneProps {
  name: string;
  class?: string;
  onDrop(event: DropEventLike): void;
  onPick(files: File[]): void;
  children: ComponentChildren;
}

export function DropZone({ name, class: cls, onDrop, onPick, children }: DropZoneProps) {
  const picker = useRef<HTMLInputElement>(null);
  const [highlight] = useState(createZoneHighlight);
  return (
    <div
      class={`drop-zone ${cls ?? ""} ${highlight.lit.value ? "is-highlighted" : ""}`}
      data-drop-zone={name}
      role="button"
      tabIndex={0}
      onClick={() => picker.current?.click()}
      onKeyDown={(event) => {
        if (event.key === "Enter") picker.current?.click();
      }}
      onDragEnter={highlight.enter}
      onDragOver={highlight.over}
      onDragLeave={highlight.leave}
      onDrop={(event) => {
        highlight.drop();
        onDrop(event);
      }}
    >
      {children}
      <input
        ref={picker}
        type="file"
        multiple
        accept={PICKER_ACCEPT}
        hidden
        data-picker={name}
        onClick={(event) => event.stopPropagation()}
        onChange={(event) => onPick(takePickedFiles(event.currentTarget))}
      />
    </div>
  );
}
