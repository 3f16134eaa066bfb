import { useVirtualizer } from '@tanstack/react-virtual'
import { FolderGit2Icon, RefreshCwIcon, SearchIcon } from 'lucide-react'
import { useMemo, useRef, useState } from 'react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import { Input } from '@/components/ui/input'
import { ScrollArea } from '@/components/ui/scroll-area'
import { mergeClasses } from '@/lib/merge-classes'
import type { RepositoryInfo } from '@/lib/repository-info'
import { filterRepositories } from './filter-repositories'
import { LanguageToggle } from './language-toggle'
import { ThemeToggle } from './theme-toggle'
import { useMarkFirstListPaint } from './use-mark-first-list-paint'

// Rows are h-9 (36 px), 4 px apart, with 8 px around the list.
const ROW_HEIGHT = 36
const ROW_GAP = 4
const LIST_PADDING = 8

interface RepositorySidebarProps {
  repositories: RepositoryInfo[]
  selectedRepoPath: string | null
  onSelect: (repository: RepositoryInfo) => void
  onRefresh: () => void
}

export function RepositorySidebar({
  repositories,
  selectedRepoPath,
  onSelect,
  onRefresh,
}: RepositorySidebarProps) {
  const { t } = useTranslation()
  const [searchText, setSearchText] = useState('')
  const shown = useMemo(
    () => filterRepositories(repositories, searchText),
    [repositories, searchText],
  )
  useMarkFirstListPaint(shown.length > 0)
  // Only the rows in sight (and a few beyond, so that Tab reaches the next one) are in the document.
  const viewportRef = useRef<HTMLDivElement>(null)
  const rows = useVirtualizer({
    count: shown.length,
    getScrollElement: () => viewportRef.current,
    estimateSize: () => ROW_HEIGHT,
    gap: ROW_GAP,
    paddingStart: LIST_PADDING,
    paddingEnd: LIST_PADDING,
    overscan: 8,
    getItemKey: (index) => shown[index].path,
  })

  return (
    <div className="bg-muted/30 flex h-full w-64 flex-col border-r">
      <div className="flex shrink-0 flex-col gap-3 border-b p-4">
        <div className="flex items-center justify-between">
          <h2 className="text-sm font-semibold tracking-tight">{t('sidebar.repositories')}</h2>
          <div className="flex items-center">
            <LanguageToggle />
            <ThemeToggle />
            <Button variant="ghost" size="icon-xs" onClick={onRefresh} aria-label="Refresh">
              <RefreshCwIcon className="size-4" />
            </Button>
          </div>
        </div>
        <div className="relative">
          <SearchIcon className="text-muted-foreground absolute top-2.5 left-2 size-4" />
          <Input
            placeholder={t('sidebar.search')}
            className="h-9 pl-8 text-sm"
            value={searchText}
            onChange={(event) => setSearchText(event.target.value)}
          />
        </div>
      </div>
      <ScrollArea className="min-h-0 flex-1" viewportRef={viewportRef}>
        {shown.length === 0 ? (
          <div className="p-2">
            <p className="text-muted-foreground p-4 text-center text-sm">{t('sidebar.no_repos')}</p>
          </div>
        ) : (
          <div className="relative w-full" style={{ height: rows.getTotalSize() }}>
            {rows.getVirtualItems().map((row) => {
              const repo = shown[row.index]
              const selected = repo.path === selectedRepoPath
              return (
                <button
                  key={row.key}
                  type="button"
                  aria-current={selected || undefined}
                  onClick={() => onSelect(repo)}
                  style={{ transform: `translateY(${row.start}px)` }}
                  className={mergeClasses(
                    'absolute inset-x-2 top-0 flex h-9 items-center gap-2 rounded-md px-3 py-2 text-left text-sm transition-colors',
                    selected ? 'bg-primary text-primary-foreground' : 'hover:bg-muted',
                  )}
                >
                  <FolderGit2Icon
                    className={mergeClasses(
                      'size-4 shrink-0',
                      selected ? 'text-primary-foreground' : 'text-muted-foreground',
                    )}
                  />
                  <span className="min-w-0 truncate">{repo.name}</span>
                </button>
              )
            })}
          </div>
        )}
      </ScrollArea>
    </div>
  )
}
