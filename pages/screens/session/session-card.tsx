// The wide layout's session card: the playlist, its overview tiles and the session status.
import { Clock, Music, Timer } from "lucide-preact";
import type { ComponentChildren } from "preact";
import { formatDuration } from "../../library/track";
import { sessionFormat } from "../../playback/timing";
import { usePlayer } from "../app/app-context";
import { Panel } from "../ui/controls";
import { progressText, sessionLine } from "./session-text";

function Tile(props: {
  icon: ComponentChildren;
  tone: string;
  value: string;
  lines: [string, string];
}) {
  return (
    <div class={`overview-tile tone-${props.tone}`}>
      <span class="overview-icon">{props.icon}</span>
      <span class="overview-value">{props.value}</span>
      <span class="overview-caption">{props.lines[0]}</span>
      <span class="overview-caption dim">{props.lines[1]}</span>
    </div>
  );
}

export function SessionCard() {
  const { engine, timing, queueStore } = usePlayer();
  const { currentTrack, hiddenTrackIds, queue, queueName } = queueStore;
  const active = engine.state.sessionActive.value;
  const count = timing.activeTrackCount.value;
  const total = timing.activeTotal.value;
  return (
    <Panel class="session-card">
      <h2 class="session-name ellipsis" data-text="queue-name">
        {queue.value.length === 0 ? "No playlist selected" : queueName.value}
      </h2>
      <p class="session-line" data-text="session-line">
        {sessionLine(count, total, hiddenTrackIds.value.size)}
      </p>
      <h3 class="small-caps section-title">Session Overview</h3>
      <div class="overview-tiles">
        <Tile
          icon={<Music size={16} />}
          tone="purple"
          value={String(count)}
          lines={["ROUTINES", "in playlist"]}
        />
        <Tile
          icon={<Timer size={16} />}
          tone="pink"
          value={sessionFormat(total)}
          lines={["TOTAL", "ROUTINE TIME"]}
        />
        <Tile
          icon={<Clock size={16} />}
          tone="orange"
          value={`${engine.state.gapSeconds.value} sec`}
          lines={["GAP BETWEEN", "ROUTINES"]}
        />
        <Tile
          icon={<Timer size={16} />}
          tone="purple"
          value={sessionFormat(timing.sessionTotal.value)}
          lines={["EST. SESSION", "(including gaps)"]}
        />
      </div>
      <div class="status-row">
        <h3 class="small-caps section-title">Session Status</h3>
        <span class={`status-badge ${active ? "is-live" : ""}`}>
          {active ? "In Progress" : "Ready"}
        </span>
      </div>
      {active ? (
        <dl class="status-lines">
          <dt>Current Track</dt>
          <dd class="ellipsis">{currentTrack.value?.title ?? "-"}</dd>
          <dt>Progress</dt>
          <dd>{progressText(timing.activeIndex.value, count)}</dd>
          <dt>Time Remaining</dt>
          <dd>{formatDuration(timing.sessionRemaining.value)}</dd>
        </dl>
      ) : queue.value.length > 0 ? (
        <p class="status-hint">Press play to start your session</p>
      ) : null}
    </Panel>
  );
}
