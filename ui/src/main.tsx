import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { AppRoot } from './components/app/app-root'
import { setupI18n } from './i18n/setup-i18n'
import './index.css'

void setupI18n()

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
)
