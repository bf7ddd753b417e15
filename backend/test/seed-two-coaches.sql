-- Two coaches, each with one playlist, one track and its audio, written as the service would.
-- Included by the tests inside their transaction; nothing outlives the test.
\set coach_a '''aaaaaaaa-0000-4000-8000-00000000000a'''
\set coach_b '''bbbbbbbb-0000-4000-8000-00000000000b'''
\set list_a '''aaaaaaaa-1111-4000-8000-00000000000a'''
\set list_b '''bbbbbbbb-1111-4000-8000-00000000000b'''
\set track_a '''aaaaaaaa-2222-4000-8000-00000000000a'''
\set track_b '''bbbbbbbb-2222-4000-8000-00000000000b'''
\set claims_a '{"sub": "aaaaaaaa-0000-4000-8000-00000000000a", "role": "authenticated"}'
\set claims_b '{"sub": "bbbbbbbb-0000-4000-8000-00000000000b", "role": "authenticated"}'

insert into auth.users (id, email) values
  (:coach_a, 'a@example.com'),
  (:coach_b, 'b@example.com');
insert into public.playlists (id, user_id, name, track_order) values
  (:list_a, :coach_a, 'Floor A', jsonb_build_array(:track_a)),
  (:list_b, :coach_b, 'Floor B', jsonb_build_array(:track_b));
insert into public.tracks (id, playlist_id, user_id, title, duration, storage_path) values
  (:track_a, :list_a, :coach_a, 'Tumble A', 90, :coach_a || '/' || :list_a || '/' || :track_a),
  (:track_b, :list_b, :coach_b, 'Tumble B', 80, :coach_b || '/' || :list_b || '/' || :track_b);
insert into storage.objects (bucket_id, name, owner, metadata) values
  ('audio-tracks', :coach_a || '/' || :list_a || '/' || :track_a, :coach_a, '{"mimetype": "audio/wav"}'),
  ('audio-tracks', :coach_b || '/' || :list_b || '/' || :track_b, :coach_b, '{"mimetype": "audio/wav"}');
