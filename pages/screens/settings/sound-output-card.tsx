// The "Sound Output" card of both settings forms: the system's outputs, the chosen one marked.
import { Speaker } from "lucide-preact";
import { choiceRows } from "../../desktop/sound-output";
import { useScreens } from "../app/app-context";

export function SoundOutputCard({ compact }: { compact: boolean }) {
  const model = useScreens().soundOutputs.value;
  if (!model) return null;
  const choice = model.choice.value;
  const state = model.state.value;
  const rows = choiceRows(choice, state);
  return (
    <section class={`settings-card output-card ${compact ? "compact" : ""}`} data-sound-output>
      <h2 class="settings-card-title">
        <span class="settings-tile">
          <Speaker size={compact ? 14 : 18} />
        </span>
        Sound Output
      </h2>
      {!model.available && <p class="remote-note">Only in the player's window.</p>}
      {model.available && state && !state.connected && (
        <p class="remote-note">The sound server cannot be reached.</p>
      )}
      <div class="output-choices" role="radiogroup" aria-label="Sound output">
        {rows.map((row) => (
          <button
            key={row.name}
            type="button"
            role="radio"
            aria-checked={choice.name === row.name}
            class={`output-choice ${choice.name === row.name ? "is-on" : ""}`}
            data-output={row.name}
            onClick={() => model.choose(row.name)}
          >
            <span class="ellipsis">{row.description}</span>
          </button>
        ))}
      </div>
      {model.lost.value && (
        <p class="remote-note remote-error" role="status">
          {model.lost.value}
        </p>
      )}
    </section>
  );
}
