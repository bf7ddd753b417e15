// "Rename Playlist" and "Save as Playlist": one text field, Enter confirms, Escape cancels.
import { useEffect, useRef } from "preact/hooks";
import { useLibrary, usePlayer, useScreens } from "../app/app-context";
import { NAME_DIALOG_TEXT } from "./name-dialog";

export function NameDialog() {
  const screens = useScreens();
  const {
    dismissName,
    nameProblem,
    nameRequest,
    nameText,
    shownNameProblem,
    submitName,
    typeName,
  } = screens.nameDialog;
  const { queueStore } = usePlayer();
  const { playlists } = useLibrary();
  const field = useRef<HTMLInputElement>(null);
  const request = nameRequest.value;
  useEffect(() => {
    if (!request) return;
    field.current?.focus();
    field.current?.select();
  }, [request]);
  if (!request) return null;
  const text = NAME_DIALOG_TEXT[request.kind];
  const problem = shownNameProblem.value;
  const submit = () => submitName(playlists, () => queueStore.activeQueue.value);
  return (
    <div
      class="dialog-backdrop"
      data-dialog={request.kind === "rename" ? "rename-playlist" : "save-queue"}
    >
      <div class="dialog" role="dialog" aria-modal="true" aria-label={text.heading}>
        <h2 class="dialog-heading">{text.heading}</h2>
        <input
          ref={field}
          class={`dialog-input ${problem ? "is-invalid" : ""}`}
          type="text"
          placeholder="Enter playlist name..."
          aria-invalid={problem !== null}
          aria-describedby={problem ? "name-problem" : undefined}
          value={nameText.value}
          onInput={(event) => typeName(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") submit();
          }}
        />
        {problem && (
          <p id="name-problem" class="dialog-problem" role="alert" data-name-problem>
            {problem}
          </p>
        )}
        <div class="dialog-buttons">
          <button type="button" class="dialog-button dismiss" onClick={dismissName}>
            Cancel
          </button>
          <button
            type="button"
            class="dialog-button confirm"
            aria-disabled={nameProblem.value !== null}
            onClick={submit}
          >
            {text.confirm}
          </button>
        </div>
      </div>
    </div>
  );
}
