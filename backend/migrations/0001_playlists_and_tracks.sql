-- A coach's cloud playlists and their tracks. Ids are the player's own local ids, so a playlist
-- uploaded again lands on the same row.

create table public.playlists (
  id uuid primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text not null check (char_length(name) between 1 and 200),
  -- Track ids in playing order; a track listed twice is named twice.
  track_order jsonb not null default '[]'::jsonb check (jsonb_typeof(track_order) = 'array'),
  created_at timestamptz not null default now()
);

create table public.tracks (
  id uuid primary key,
  playlist_id uuid not null references public.playlists (id) on delete cascade,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  title text not null,
  duration integer not null check (duration >= 0),
  storage_path text not null,
  created_at timestamptz not null default now(),
  -- The routine's settings; null plays the track as it is.
  start_seconds real,
  end_seconds real,
  fade_out_seconds real,
  tempo_percent real,
  gain_offset_db real
);

create index playlists_user_id_idx on public.playlists (user_id);
create index tracks_user_id_idx on public.tracks (user_id);
create index tracks_playlist_id_idx on public.tracks (playlist_id);

alter table public.playlists enable row level security;
alter table public.tracks enable row level security;

-- Signed-in coaches only; the anonymous key reaches nothing.
revoke all on public.playlists, public.tracks from anon;
grant select, insert, update, delete on public.playlists, public.tracks to authenticated;

create policy "coaches read their own playlists" on public.playlists
  for select to authenticated using (user_id = (select auth.uid()));
create policy "coaches add their own playlists" on public.playlists
  for insert to authenticated with check (user_id = (select auth.uid()));
create policy "coaches change their own playlists" on public.playlists
  for update to authenticated
  using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
create policy "coaches delete their own playlists" on public.playlists
  for delete to authenticated using (user_id = (select auth.uid()));

-- A track also has to sit in one of the coach's own playlists: otherwise another coach's
-- playlist could gain rows, and lose them again only when its owner deletes it.
create policy "coaches read their own tracks" on public.tracks
  for select to authenticated using (user_id = (select auth.uid()));
create policy "coaches add tracks to their own playlists" on public.tracks
  for insert to authenticated with check (
    user_id = (select auth.uid())
    and exists (
      select 1 from public.playlists p
      where p.id = playlist_id and p.user_id = (select auth.uid())
    )
  );
create policy "coaches change their own tracks" on public.tracks
  for update to authenticated
  using (user_id = (select auth.uid()))
  with check (
    user_id = (select auth.uid())
    and exists (
      select 1 from public.playlists p
      where p.id = playlist_id and p.user_id = (select auth.uid())
    )
  );
create policy "coaches delete their own tracks" on public.tracks
  for delete to authenticated using (user_id = (select auth.uid()));
