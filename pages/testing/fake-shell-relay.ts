// The shell's relay as the page meets it, for tests in Node: on an event target it says hello,
// records each bridge call and answers it as the shell does, with what a test gives (a rejection
// becomes the shell's error), and asks as the shell does.
import {
  ANSWER_EVENT,
  CALL_EVENT,
  EVENT_ANSWER,
  HELLO_EVENT,
  SHELL_EVENT,
  type EventName,
  type MethodName,
} from "../desktop/shell-bridge";

export type FakeAnswers = Partial<Record<MethodName, (argument: unknown) => Promise<unknown>>>;

export interface FakeRelay {
  target: EventTarget;
  /** The argument of each bridge call, by method, in order. */
  called: Partial<Record<MethodName, unknown[]>>;
  /** Sends an event as the shell does. */
  emit(event: EventName, data: unknown): void;
  /** Sends an asking event as the shell does; the page's answer, or null when none came. */
  ask(event: EventName, data: unknown): unknown;
}

/** `answers` gives what the shell answers each method with; others are never answered. */
export function fakeShellRelay(answers: FakeAnswers = {}): FakeRelay {
  const target = new EventTarget();
  const called: FakeRelay["called"] = {};
  target.addEventListener(HELLO_EVENT, (event) => event.preventDefault());
  const reply = (answer: object) =>
    target.dispatchEvent(new CustomEvent(ANSWER_EVENT, { detail: JSON.stringify(answer) }));
  target.addEventListener(CALL_EVENT, (event) => {
    event.preventDefault();
    const { id, method, argument } = JSON.parse((event as CustomEvent<string>).detail) as {
      id: number;
      method: MethodName;
      argument: unknown;
    };
    (called[method] ??= []).push(argument);
    const answer = answers[method];
    if (!answer) return;
    // An answer comes later than the call, as the shell's does.
    void answer(argument).then(
      (value) => reply({ id, value: value ?? null }),
      (error: unknown) => reply({ id, error: String((error as Error)?.message ?? error) }),
    );
  });
  const ask = (event: EventName, data: unknown): unknown => {
    let answer: unknown = null;
    const heard = (e: Event) => (answer = JSON.parse((e as CustomEvent<string>).detail));
    target.addEventListener(EVENT_ANSWER, heard);
    try {
      const detail = JSON.stringify({ event, data, ask: true });
      target.dispatchEvent(new CustomEvent(SHELL_EVENT, { detail }));
    } finally {
      target.removeEventListener(EVENT_ANSWER, heard);
    }
    return answer;
  };
  const emit = (event: EventName, data: unknown) => {
    const detail = JSON.stringify({ event, data });
    target.dispatchEvent(new CustomEvent(SHELL_EVENT, { detail }));
  };
  return { target, called, ask, emit };
}
